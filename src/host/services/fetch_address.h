// What the desktop's and the browser's fetch services share: which kind of
// address a fetch is for, and the words of their size and time refusals, so
// both platforms say the same thing about the same request.
#pragma once

#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

enum class FetchSource { file, web, unsupported };

// An http or https address (in any case) is the web's; a path inside the
// asset folder is a file; anything else is no address we serve.
inline FetchSource classify_address(std::string_view address, std::string_view asset_folder)
{
    auto starts_with_ignoring_case = [](std::string_view text, std::string_view prefix) {
        if (text.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
                return false;
        return true;
    };
    if (starts_with_ignoring_case(address, "http://") || starts_with_ignoring_case(address, "https://"))
        return FetchSource::web;
    if (!asset_folder.empty() && address.substr(0, asset_folder.size()) == asset_folder &&
        (asset_folder.back() == '/' || (address.size() > asset_folder.size() && address[asset_folder.size()] == '/')))
        return FetchSource::file;
    return FetchSource::unsupported;
}

// "the body of N bytes is too large (limit L bytes)", with `what` naming
// the thing ("the file of ", "the body of more than ").
inline std::string too_large(std::string_view what, std::uint64_t size, std::uint64_t limit)
{
    return std::string(what) + std::to_string(size) + " bytes is too large (limit " + std::to_string(limit) + " bytes)";
}

// "30 s", or "250 ms" for what is not whole seconds.
inline std::string duration_text(std::chrono::milliseconds time)
{
    const auto ms = time.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// A web fetch that ran into its time limit.
inline std::string not_done_within(std::chrono::milliseconds limit)
{
    return "the transfer was not done within " + duration_text(limit);
}

} // namespace host
