#include "host/services/folder_gallery.h"

#include "host/services/file_store.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace host {

platform::Status FolderGallery::vet_name(std::string_view name, std::string_view what)
{
    const std::string the = "the " + std::string(what);
    const std::string quoted = "\"" + std::string(name) + "\"";
    if (name.empty())
        return platform::error(the + " is empty");
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return platform::error(the + " " + quoted + " holds a path separator");
    if (name.find('\0') != std::string_view::npos)
        return platform::error(the + " holds a NUL character");
    if (name == "." || name == "..")
        return platform::error(the + " " + quoted + " is not allowed");
    return {};
}

platform::Status FolderGallery::save_image(std::span<const std::byte> bytes, std::string_view album,
                                           std::string_view name)
{
    auto refuse = [&](std::string reason) {
        m_events.record("gallery-refused", name);
        return platform::error(std::move(reason));
    };
    if (auto album_ok = vet_name(album, "album"); !album_ok)
        return refuse(album_ok.error());
    if (auto name_ok = vet_name(name, "file name"); !name_ok)
        return refuse(name_ok.error());
    if (m_folder.empty())
        return refuse("no gallery folder is set");

    fs::path dir = fs::path(m_folder) / std::string(album);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return refuse("cannot create the album " + dir.string() + ": " + ec.message());
    fs::path target = dir / std::string(name);
    if (auto written = write_file_atomically(target.string(), bytes); !written)
        return refuse("cannot write " + target.string() + ": " + written.error());
    m_events.record("gallery-save", std::string(album) + "/" + std::string(name));
    return {};
}

} // namespace host
