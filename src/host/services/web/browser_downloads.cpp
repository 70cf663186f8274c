#include "host/services/web/browser_downloads.h"

#include <emscripten/emscripten.h>

#include <cstring>

namespace host::web {
namespace {

// The link is clicked at once. With a path, the file's bytes go from the
// file system straight into the blob: read through the program's streams
// they would cost a call out of the program per byte (seconds for a pack of
// some megabytes), and a copy in the program's heap would grow it for good.
// The blob takes its own copy as it is made, so it is handed a view of the
// file's bytes (or of the heap's), not a copy of them: a copy per download
// the page's collector frees only some time later. 0, or why the file could
// not be read (an errno, or -1).
//
// The browser keeps the blob's bytes, in a process of its own, for as long
// as its object address lives and a download reads it. Chromium takes the
// blob at the click; the address outlives the click by some seconds for a
// browser that starts its download a little later, no more: kept a minute,
// twenty installs in quick succession left 110 MB of packs in the browser.
// clang-format off
EM_JS(int, addon_offer_download, (const void* bytes, size_t size, const char* path, const char* name,
                                  const char* type), {
    let data;
    if (path) {
        try {
            const stream = FS.open(UTF8ToString(path), 'r');
            try {
                const node = stream.node;
                data = node.contents instanceof Uint8Array ? node.contents.subarray(0, node.usedBytes)
                                                           : FS.readFile(stream.path);
            } finally {
                FS.close(stream);
            }
        } catch (error) {
            return error && error.errno > 0 ? error.errno : -1;
        }
    } else {
        data = HEAPU8.subarray(bytes, bytes + size);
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
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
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
