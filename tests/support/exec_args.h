// Argument and environment vectors for starting the real program from a
// test: the strings stay in the caller's vectors, exec gets the pointers.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace test {

// Null-ended pointers into `text`, which must outlive them.
inline std::vector<char*> c_strings(std::vector<std::string>& text)
{
    std::vector<char*> pointers;
    pointers.reserve(text.size() + 1);
    for (auto& t : text)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

// This process's environment with `extra` ("NAME=value") first, so that
// an extra entry wins over one of the same name.
inline std::vector<std::string> environment_with(const std::vector<std::string>& extra)
{
    std::vector<std::string> text(extra);
    for (char** e = environ; *e; ++e)
        text.emplace_back(*e);
    return text;
}

} // namespace test
