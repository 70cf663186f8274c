#include "host/services/folder_gallery.h"

#include "host/services/file_store.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace host {

std::optional<std::string> FolderGallery::refusal(std::string_view name, std::string_view what)
{
    const std::string quoted = "\"" + std::string(name) + "\"";
    if (name.empty())
        return "the " + std::string(what) + " is empty";
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return "the " + std::string(what) + " " + quoted + " holds a path separator";
    if (name.find('\0') != std::string_view::npos)
        return "the " + std::string(what) + " holds a NUL character";
    if (name == "." || name == "..")
        return "the " + std::string(what) + " " + quoted + " is not allowed";
    return std::nullopt;
}

platform::GalleryResult FolderGallery::save_image(std::span<const std::byte> bytes, std::string_view album,
                                                  std::string_view name)
{
    auto refuse = [&](std::string reason) {
        m_events.record("gallery-refused", name);
        return platform::GalleryResult{false, std::move(reason)};
    };
    if (auto why = refusal(album, "album"))
        return refuse(*why);
    if (auto why = refusal(name, "file name"))
        return refuse(*why);
    if (m_folder.empty())
        return refuse("no gallery folder is set");

    fs::path dir = fs::path(m_folder) / std::string(album);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return refuse("cannot create the album " + dir.string() + ": " + ec.message());
    fs::path target = dir / std::string(name);
    std::string cause = write_file_atomically(target.string(), bytes);
    if (!cause.empty())
        return refuse("cannot write " + target.string() + ": " + cause);
    m_events.record("gallery-save", std::string(album) + "/" + std::string(name));
    return {true, {}};
}

} // namespace host
