/*
 * Turns a folder path into either nothing or a one-line reason why it cannot serve. Both folder
 * functions share one test of existence, kind and access, then wrap its short reason in a sentence
 * that names the folder; the scene folder must also hold a readable scenes.json. The code only
 * looks: it creates and opens nothing.
 */
#include "cli/folder_check.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {
namespace {

// Why `path` is no readable folder, or nothing when it is one.
std::optional<std::string> not_a_readable_folder(const std::string& path)
{
    struct stat st {};
    // ENOTDIR means an earlier part of the path is a file, as in /a/notes.txt/x, so the folder is
    // as absent as with ENOENT. stat follows symbolic links, so a link to a folder passes.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string("it does not exist")
                                                   : std::string("it cannot be reached (") + std::strerror(errno) + ")";
    if (!S_ISDIR(st.st_mode))
        return std::string("it is not a folder");
    // Listing and opening files inside need both.
    if (::access(path.c_str(), R_OK | X_OK) != 0)
        return std::string("it cannot be read (") + std::strerror(errno) + ")";
    return std::nullopt;
}

std::string cannot_be_used(const char* what, const std::string& dir, const std::string& why)
{
    return std::string("the ") + what + " " + dir + " cannot be used: " + why;
}

} // namespace

std::optional<std::string> unusable_asset_folder(const std::string& dir)
{
    // Tested first because stat on an empty path fails with ENOENT, and the message would then
    // blame a folder without a name.
    if (dir.empty())
        return std::string("no asset folder was found beside the program: name one with --assets DIR");
    if (auto why = not_a_readable_folder(dir))
        return cannot_be_used("asset folder", dir, *why);
    return std::nullopt;
}

std::optional<std::string> unusable_scene_folder(const std::string& dir)
{
    if (dir.empty())
        return std::string("no scene folder was found beside the program: name one with --scenes DIR");
    if (auto why = not_a_readable_folder(dir))
        return cannot_be_used("scene folder", dir, *why);
    const std::string list = (fs::path(dir) / "scenes.json").string();
    struct stat st {};
    // A folder named scenes.json counts as none. The contents are not parsed here.
    if (::stat(list.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return cannot_be_used("scene folder", dir, "it holds no scenes.json");
    if (::access(list.c_str(), R_OK) != 0)
        return cannot_be_used("scene folder", dir, std::string("its scenes.json cannot be read (") +
                                                       std::strerror(errno) + ")");
    return std::nullopt;
}

std::optional<std::string> unusable_folder(const host::Settings& settings)
{
    // When both folders are unusable, only the asset folder's reason is returned.
    if (auto why = unusable_asset_folder(settings.assets_dir))
        return why;
    return unusable_scene_folder(settings.scenes_dir);
}

} // namespace cli
