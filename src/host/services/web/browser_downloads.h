// Files handed from the page to the person: the browser's download of some
// bytes under a name, the phone's way to pass a file on to whatever opens it.
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace host::web {

// The MIME type a download of this file name is offered with: the packs are
// zip archives, the skins PNG pictures.
std::string_view download_type(std::string_view file_name);

// Offers the bytes as a download named `name`.
void offer_download(std::span<const std::byte> bytes, std::string_view name, std::string_view type);

// Offers the file at `path` (in the page's file system) as a download named
// `name`; why not when it cannot be read.
platform::Status offer_file_download(const std::string& path, std::string_view name);

} // namespace host::web
