#include "host/services/web/browser_downloads.h"

#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace host::web {
namespace {

// The link is clicked at once; its object address is let go a little later,
// once the browser has taken the bytes.
// clang-format off
EM_JS(void, addon_offer_download, (const void* bytes, size_t size, const char* name, const char* type), {
    const blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: UTF8ToString(type)});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    link.rel = 'noopener';
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
});
// clang-format on

bool ends_with(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string_view download_type(std::string_view file_name)
{
    if (ends_with(file_name, ".mcaddon") || ends_with(file_name, ".mcpack") || ends_with(file_name, ".zip"))
        return "application/zip";
    if (ends_with(file_name, ".png"))
        return "image/png";
    return "application/octet-stream";
}

void offer_download(std::span<const std::byte> bytes, std::string_view name, std::string_view type)
{
    const std::string name_text(name), type_text(type);
    addon_offer_download(bytes.data(), bytes.size(), name_text.c_str(), type_text.c_str());
}

platform::Status offer_file_download(const std::string& path, std::string_view name)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return platform::error("cannot read " + path + ": " + std::strerror(errno));
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return platform::error("cannot read " + path);
    offer_download(std::as_bytes(std::span(bytes)), name, download_type(name));
    return {};
}

} // namespace host::web
