// A fresh temporary folder for one test, removed with everything in it when
// the test ends.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Gives file-based tests a folder of their own, plus helpers that move whole files and folder
// listings between disk and memory. The constructor makes the folder and the destructor deletes
// the tree, so paths taken from a TempDir lead nowhere once it is gone. The free functions take
// plain path strings, the form str() and operator/ return, and work on any folder.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string; afterwards it holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "addon-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload reports failure without throwing, as an exception leaving a
        // destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::string operator/(std::string_view name) const { return (m_path / std::string(name)).string(); }

private:
    std::filesystem::path m_path;
};

inline std::vector<std::byte> to_bytes(std::string_view text)
{
    auto b = std::as_bytes(std::span(text.data(), text.size()));
    return {b.begin(), b.end()};
}

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names of the entries of a folder, sorted.
inline std::vector<std::string> list_dir(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order; sorting lets a test compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace test
