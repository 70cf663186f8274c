/*
 * Saves a picture as a file in an album folder below the gallery folder. save_image vets both
 * names before touching the disk, then opens the album and writes through its descriptor, so what
 * was checked and what is written to stay the same directory even if the path is changed in
 * between. Under Emscripten it works by path instead. Either outcome is recorded as an event.
 */
#include "host/services/folder_gallery.h"

#include "host/services/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
    // Both kinds of separator are refused on every platform, so a vetted name is a single path
    // component: "a/b" and "a\b" fail, "a.b" passes.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return platform::error(the + " " + quoted + " holds a path separator");
    // A C string ends at the first NUL, so the name opened would be shorter than the name vetted.
    // The reason leaves the name out.
    if (name.find('\0') != std::string_view::npos)
        return platform::error(the + " holds a NUL character");
    if (name == "." || name == "..")
        return platform::error(the + " " + quoted + " is not allowed");
    return {};
}

#ifndef __EMSCRIPTEN__
// Gives back an open descriptor that the caller must close. The gallery folder is created only
// when it is absent; other errors are returned as they are.
platform::Result<int> FolderGallery::open_album(const std::string& album) const
{
    auto failed = [](int error) { return platform::error(std::strerror(error)); };
    int root = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0 && errno == ENOENT) {
        std::error_code ec;
        fs::create_directories(m_folder, ec);
        if (ec)
            return platform::error(ec.message());
        root = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (root < 0)
        return failed(errno);
    // EEXIST also covers a link or a plain file at this name; the openat below decides whether it
    // is a usable folder.
    if (::mkdirat(root, album.c_str(), 0777) != 0 && errno != EEXIST) {
        const int error = errno;
        ::close(root);
        return failed(error);
    }
    const int folder = ::openat(root, album.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Kept now because fstatat and close may overwrite errno.
    const int error = errno;
    struct stat seen {};
    // The open error alone may not tell a link from a plain file, so the entry itself is examined
    // to give a clear reason.
    const bool link = folder < 0 && ::fstatat(root, album.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(seen.st_mode);
    ::close(root);
    if (link)
        return platform::error("it is a link, not a folder of the gallery");
    if (folder < 0)
        return failed(error);
    return folder;
}
#endif

platform::Status FolderGallery::save_image(std::span<const std::byte> bytes, std::string_view album,
                                           std::string_view name)
{
    // The event carries just the file name, even when the album was at fault; the reason goes to
    // the caller.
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

    const fs::path dir = fs::path(m_folder) / std::string(album);
    const fs::path target = dir / std::string(name);
#ifdef __EMSCRIPTEN__
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return refuse("cannot create the album " + dir.string() + ": " + ec.message());
    if (auto written = write_file_atomically(target.string(), bytes); !written)
        return refuse("cannot write " + target.string() + ": " + written.error());
#else
    // The gallery folder is followed as it resolves; below it the album is
    // opened without following a link, so a link planted in the gallery
    // never takes a picture outside it.
    auto album_fd = open_album(std::string(album));
    if (!album_fd)
        return refuse("cannot create the album " + dir.string() + ": " + album_fd.error());
    const int folder = *album_fd;
    // The result is held so that the descriptor is closed on success and failure alike.
    auto written = write_file_in(folder, std::string(name), bytes);
    ::close(folder);
    if (!written)
        return refuse("cannot write " + target.string() + ": " + written.error());
#endif
    m_events.record("gallery-save", std::string(album) + "/" + std::string(name));
    return {};
}

} // namespace host
