// Files of the app's private storage.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Files {
public:
    virtual ~Files() = default;
    virtual std::string join(std::string_view folder, std::string_view name) const = 0;
    // A file the app may not see counts as missing.
    virtual bool exists(std::string_view path) const = 0;
    // Creates or replaces the file with exactly these bytes, all or nothing:
    // on failure the earlier copy stays whole. Throws FileError naming the
    // path and the cause.
    virtual void write_all(std::string_view path, std::span<const std::byte> bytes) = 0;
};

} // namespace platform
