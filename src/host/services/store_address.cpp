#include "host/services/store_address.h"

#include <algorithm>

namespace host {
namespace {

constexpr std::string_view details_prefix = "market://details?id=";

bool is_package_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

} // namespace

std::optional<std::string> web_store_page(std::string_view page_template, std::string_view address)
{
    if (address.substr(0, details_prefix.size()) != details_prefix)
        return std::nullopt;
    const std::string_view id = address.substr(details_prefix.size());
    // Only an identifier's own characters go into the web address: anything
    // else (another parameter, a fragment, a path) is no store link of ours.
    if (id.empty() || !std::all_of(id.begin(), id.end(), is_package_char))
        return std::nullopt;
    constexpr std::string_view mark = "{package}";
    std::string out;
    for (std::size_t at = 0;;) {
        const auto found = page_template.find(mark, at);
        out += page_template.substr(at, found - at);
        if (found == std::string_view::npos)
            return out;
        out += id;
        at = found + mark.size();
    }
}

} // namespace host
