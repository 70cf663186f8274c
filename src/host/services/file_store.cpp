#include "host/services/file_store.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

std::atomic<unsigned> g_temp_counter{0};

platform::Error errno_text(int error) { return platform::error(std::strerror(error)); }

// Closes a descriptor on every way out.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

#ifndef __EMSCRIPTEN__
// The writer's process id in a temporary's name NAME.tmp.PID.N, or 0 when
// the name is not one of ours.
pid_t writer_of(std::string_view name)
{
    auto last_dot = name.rfind('.');
    if (last_dot == std::string_view::npos || last_dot + 1 == name.size())
        return 0;
    const std::string_view counter = name.substr(last_dot + 1);
    if (!std::all_of(counter.begin(), counter.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    name = name.substr(0, last_dot);
    constexpr std::string_view mark = ".tmp.";
    auto at = name.rfind(mark);
    if (at == std::string_view::npos || at == 0)
        return 0;
    const std::string_view pid_text = name.substr(at + mark.size());
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (ec != std::errc() || end != pid_text.data() + pid_text.size() || pid <= 0)
        return 0;
    return pid;
}

// Removes the temporaries that writers killed before their rename left in
// the folder. A temporary is its writer's only while the writer lives and
// holds its lock: one whose writer is gone and whose lock is free is
// garbage. The lock also covers a live writer whose process id means
// something else here (another PID namespace, a reused number).
void sweep_dead_temporaries(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const pid_t writer = writer_of(name);
        if (writer == 0 || writer == self)
            continue;
        if (::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        struct stat seen {};
        if (::fstatat(folder, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
            seen.st_nlink != 1)
            continue;
        Fd temp{::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat opened {};
        if (temp.fd < 0 || ::fstat(temp.fd, &opened) != 0 || opened.st_dev != seen.st_dev ||
            opened.st_ino != seen.st_ino)
            continue;
        if (::flock(temp.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}
#endif

} // namespace

platform::Status write_file_in(int folder, const std::string& name, std::span<const std::byte> bytes)
{
    if (name.empty())
        return platform::error("empty path");
#ifndef __EMSCRIPTEN__
    sweep_dead_temporaries(folder);
#endif
    // Beside the target, so the rename stays within one file system. Mode
    // 0666 lets the umask decide, as for a plainly created file. Never
    // through a link planted at the temporary's name.
    int fd = -1;
    std::string temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(g_temp_counter++);
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno_text(errno);
    }
    if (fd < 0)
        return platform::error("no temporary file name left");
#ifndef __EMSCRIPTEN__
    // Held until the descriptor closes, by the rename or the writer's death:
    // a free lock is what lets a later write sweep the file.
    ::flock(fd, LOCK_EX);
#endif

    auto fail = [&](int error) {
        ::close(fd);
        ::unlinkat(folder, temp.c_str(), 0);
        return errno_text(error);
    };

    // The whole body is one buffer, handed over in this one call, and the
    // file appears whole at the rename; the kernel is fed that buffer 256 KB
    // at a time. One write() of a large body makes the kernel cache the new
    // file in 2 MB blocks, and taking 2 MB blocks of free memory had a long
    // tail here (a warm 256 MB export: p90 10x dd's, against 1x in pieces;
    // see export_bench). A short write (past RLIMIT_FSIZE, a full disk) ends
    // in an error on the next piece.
#ifdef __EMSCRIPTEN__
    // The browser's in-memory files grow by an eighth per write: one write.
    const std::size_t piece = std::max<std::size_t>(bytes.size(), 1);
#else
    constexpr std::size_t piece = 256 * 1024;
#endif
    const std::byte* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, at, std::min(left, piece));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            return fail(EIO);
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    // No fsync: the copy must be about as fast as cp, and ext4 already
    // orders a rename over an existing file after its data (auto_da_alloc).
    // The close reports the last write errors before the rename; a second
    // descriptor on the same open file keeps the lock until the temporary's
    // name is gone.
    Fd lock{::fcntl(fd, F_DUPFD_CLOEXEC, 0)};
    if (::close(fd) != 0) {
        int error = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        return errno_text(error);
    }
#ifdef __EMSCRIPTEN__
    // The page's in-memory file system drops a file a rename replaces from
    // its folder but not from its table of names, which keeps the old bytes
    // for the page's life (a pack's worth per install). Removed first, the
    // old file goes whole; nothing else runs on the page's one thread in
    // between, so no reader ever sees the name missing.
    ::unlinkat(folder, name.c_str(), 0);
#endif
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        int error = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        return errno_text(error);
    }
    return {};
}

platform::Status write_file_atomically(const std::string& path, std::span<const std::byte> bytes)
{
    if (path.empty())
        return platform::error("empty path");
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return errno_text(EISDIR);
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0)
        return errno_text(errno);
    return write_file_in(dir.fd, name, bytes);
}

std::string FileStore::join(std::string_view folder, std::string_view name) const
{
    if (folder.empty())
        return std::string(name);
    std::string out(folder);
    if (out.back() != '/')
        out += '/';
    out += name;
    return out;
}

bool FileStore::exists(std::string_view path) const
{
    if (path.empty())
        return false;
    std::string p(path);
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::access(p.c_str(), R_OK) == 0;
}

void FileStore::write_all(std::string_view path, std::span<const std::byte> bytes)
{
    std::string p(path);
    // Thrown: the app's components are written against a throwing write,
    // which the runtime contains.
    if (auto written = write_file_atomically(p, bytes); !written)
        throw platform::FileError("Cannot write " + p + ": " + written.error());
    m_events.record("file-written", p);
}

} // namespace host
