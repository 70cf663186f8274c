/*
 * Decides from the file system alone whether a run's folders can serve it, and words a refusal as
 * one finished line. A shared probe gives the bare reason, and each folder's own check puts the
 * folder's role and path in front of it. The combined check stops at the first refusal, asset
 * folder first, so a second bad folder is not mentioned.
 */
#include "scripting/folder_check.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace scripting {
namespace {

// Whether `path` is a folder this process may list and read, or why not.
platform::Status readable_folder(const std::string& path)
{
    struct stat st {};
    // ENOTDIR means that a parent in the path is a plain file, so for the user the folder is as
    // absent as with ENOENT. stat follows symbolic links, so a link to a folder passes.
    if (::stat(path.c_str(), &st) != 0)
        return platform::error(errno == ENOENT || errno == ENOTDIR
                                   ? std::string("it does not exist")
                                   : std::string("it cannot be reached (") + std::strerror(errno) + ")");
    if (!S_ISDIR(st.st_mode))
        return platform::error("it is not a folder");
    // Listing and opening files inside need both.
    if (::access(path.c_str(), R_OK | X_OK) != 0)
        return platform::error(std::string("it cannot be read (") + std::strerror(errno) + ")");
    return {};
}

platform::Error cannot_be_used(const char* what, const std::string& dir, const std::string& why)
{
    return platform::error(std::string("the ") + what + " " + dir + " cannot be used: " + why);
}

} // namespace

platform::Status asset_folder_usable(const std::string& dir)
{
    // An empty name is caught first, because the general message would have no path to show.
    if (dir.empty())
        return platform::error("no asset folder was found beside the program: name one with --assets DIR");
    if (auto readable = readable_folder(dir); !readable)
        return cannot_be_used("asset folder", dir, readable.error());
    return {};
}

platform::Status scene_folder_usable(const std::string& dir)
{
    if (dir.empty())
        return platform::error("no scene folder was found beside the program: name one with --scenes DIR");
    if (auto readable = readable_folder(dir); !readable)
        return cannot_be_used("scene folder", dir, readable.error());
    const std::string list = (fs::path(dir) / "scenes.json").string();
    struct stat st {};
    // A folder or device of that name does not count. The list is not parsed here, so a malformed
    // one still passes this check.
    if (::stat(list.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return cannot_be_used("scene folder", dir, "it holds no scenes.json");
    if (::access(list.c_str(), R_OK) != 0)
        return cannot_be_used("scene folder", dir,
                              std::string("its scenes.json cannot be read (") + std::strerror(errno) + ")");
    return {};
}

platform::Status folders_usable(const host::Settings& settings)
{
    ADDON_TRY(asset_folder_usable(settings.assets_dir));
    return scene_folder_usable(settings.scenes_dir);
}

} // namespace scripting
