#include "host/services/web/browser_downloads.h"

#include <emscripten/emscripten.h>

#include <cstring>

namespace host::web {
namespace {

// The link is clicked at once; its object address is let go a little later,
// once the browser has taken the bytes. With a path, the file's bytes go
// from the file system straight into the blob: read through the program's
// streams they would cost a call out of the program per byte (seconds for a
// pack of some megabytes), and a copy in the program's heap would grow it
// for good. 0, or why the file could not be read (an errno, or -1).
// clang-format off
EM_JS(int, addon_offer_download, (const void* bytes, size_t size, const char* path, const char* name,
                                  const char* type), {
    let data;
    if (path) {
        try {
            data = FS.readFile(UTF8ToString(path));
        } catch (error) {
            return error && error.errno > 0 ? error.errno : -1;
        }
    } else {
        data = HEAPU8.slice(bytes, bytes + size);
    }
    const blob = new Blob([data], {type: UTF8ToString(type)});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    link.rel = 'noopener';
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    return 0;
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
    addon_offer_download(bytes.data(), bytes.size(), nullptr, name_text.c_str(), type_text.c_str());
}

platform::Status offer_file_download(const std::string& path, std::string_view name)
{
    const std::string name_text(name), type_text(download_type(name));
    const int failure = addon_offer_download(nullptr, 0, path.c_str(), name_text.c_str(), type_text.c_str());
    if (failure > 0)
        return platform::error("cannot read " + path + ": " + std::strerror(failure));
    if (failure != 0)
        return platform::error("cannot read " + path);
    return {};
}

} // namespace host::web
