#include "host/services/file_store.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

std::atomic<unsigned> g_temp_counter{0};

platform::Error errno_text(int error) { return platform::error(std::strerror(error)); }

} // namespace

platform::Status write_file_atomically(const std::string& path, std::span<const std::byte> bytes)
{
    if (path.empty())
        return platform::error("empty path");
    // Beside the target, so the rename stays within one file system. Mode
    // 0666 lets the umask decide, as for a plainly created file.
    int fd = -1;
    std::string temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(g_temp_counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno_text(errno);
    }
    if (fd < 0)
        return platform::error("no temporary file name left");

    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return errno_text(error);
    };

    // The whole body is one buffer, handed over in this one call, and the
    // file appears whole at the rename; the kernel is fed that buffer 256 KB
    // at a time. One write() of a large body makes the kernel cache the new
    // file in 2 MB blocks, and taking 2 MB blocks of free memory had a long
    // tail here (a warm 256 MB export: p90 10x dd's, against 1x in pieces;
    // see export_bench). A short write (past RLIMIT_FSIZE with SIGXFSZ
    // ignored, a full disk) ends in an error on the next piece.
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
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return errno_text(error);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return errno_text(error);
    }
    return {};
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
