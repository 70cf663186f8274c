// How the add-on export compares with the fastest plain copy tools. A large
// archive goes from the asset folder to the data folder through the real
// host's fetch and write (BeginDownloadingContent with the export handler,
// frames run as `play` runs them), beside `cp`, `dd bs=1M` and an in-process
// copy_file_range loop, all in one run. Every round copies with each of them
// twice: with the source in the page cache (warm), then evicted from it
// (cold: sync, then POSIX_FADV_DONTNEED, checked with mincore). The order of
// the copies turns by one each round, so no copy always follows the same one.
// Also the longest frame of an export (the frame that writes the body), and
// the export's peak memory, measured in a fresh child process so nothing else
// counts.
//
// Targets: the export's median and p90 at most 1.1 times the fastest tool's,
// warm and cold alike; peak resident memory at most the file size plus 32 MB.
//
//   export_bench [--rounds N] [--sizes MB[,MB...]] [--each]
//
// The default sizes are 256 MB and 1024 MB; a size the disk or the memory
// has no room for is left out, with a line that says so. --each shows every
// timed copy on standard error. A tool's peak memory is measured from a small
// fresh process of this program, whose own peak it cannot go below.
#include "app_types/app_types.h"
#include "host/host.h"
#include "install/begin_downloading_content.h"
#include "install/down.h"
#include "platform/registry.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFileName = "big archive.mcaddon";
constexpr double kTimeTarget = 1.10;
constexpr std::uint64_t kMemoryAllowance = 32u << 20;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::runtime_error errno_failure(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// An open file descriptor, closed on every way out.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

struct Folders {
    fs::path root, assets, data, gallery;
    fs::path source() const { return assets / kFileName; }
    fs::path export_copy() const { return data / kFileName; }
};

Folders folders_under(const fs::path& root) { return {root, root / "assets", root / "data", root / "gallery"}; }

void make_archive(const Folders& f, std::uint64_t size)
{
    fs::create_directories(f.assets);
    fs::create_directories(f.data);
    fs::create_directories(f.gallery);
    Fd out(::open(f.source().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out)
        throw errno_failure("cannot create " + f.source().string());
    // Bytes that do not compress or repeat, so no layer below can cheat.
    std::vector<std::uint64_t> block((1u << 20) / sizeof(std::uint64_t));
    std::uint64_t x = 0x9e3779b97f4a7c15ull;
    for (std::uint64_t written = 0; written < size; written += block.size() * sizeof block[0]) {
        for (auto& word : block) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            word = x;
        }
        const auto bytes = static_cast<ssize_t>(block.size() * sizeof block[0]);
        if (::write(out.get(), block.data(), static_cast<std::size_t>(bytes)) != bytes)
            throw errno_failure("cannot write " + f.source().string());
    }
}

// --- the page cache

// The share of the file's pages in the page cache, 0 to 1. Mapping the file
// to ask does not read it.
double resident_share(const fs::path& path)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0)
        throw errno_failure("cannot open " + path.string());
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0)
        return 1;
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.get(), 0);
    if (map == MAP_FAILED)
        throw errno_failure("cannot map " + path.string());
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((size + page - 1) / page);
    const int rc = ::mincore(map, size, pages.data());
    ::munmap(map, size);
    if (rc != 0)
        throw errno_failure("mincore on " + path.string());
    const auto resident = std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
    return static_cast<double>(resident) / static_cast<double>(pages.size());
}

enum class Cache { warm, cold };
const char* cache_name(Cache c) { return c == Cache::warm ? "warm" : "cold"; }

// Brings the source into the page cache, or all of it out.
void prepare_source(const fs::path& source, Cache cache)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        Fd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd)
            throw errno_failure("cannot open " + source.string());
        if (cache == Cache::cold) {
            // Only clean pages can be dropped: the sync comes first.
            ::sync();
            ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
        } else {
            std::vector<char> buffer(1u << 20);
            while (::read(fd.get(), buffer.data(), buffer.size()) > 0) {}
        }
        const double share = resident_share(source);
        if (cache == Cache::cold ? share == 0 : share == 1)
            return;
        // A mapping still held somewhere keeps its pages; give it a moment.
        ::usleep(20'000);
    }
    throw std::runtime_error(std::string("the source could not be made ") + cache_name(cache));
}

// --- running the tools

struct ProgramRun {
    std::string output;
    // Peak resident set of the program in kB, as wait4 tells it: never less
    // than the parent's own peak when it started the program, so only a
    // small parent gives the program's own.
    long peak_kb = 0;
};

// Runs a program with an argument vector (no shell); its standard output
// comes back as text. Nothing when it cannot start or fails.
std::optional<ProgramRun> run_program(const std::vector<std::string>& args)
{
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    ProgramRun run;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
            run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    if (rc != 0)
        return std::nullopt;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    run.peak_kb = usage.ru_maxrss;
    return run;
}

void copy_with_copy_file_range(const fs::path& from, const fs::path& to)
{
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    struct stat st {};
    if (!in || !out || ::fstat(in.get(), &st) != 0)
        throw errno_failure("copy_file_range: cannot open the files");
    auto left = static_cast<std::size_t>(st.st_size);
    while (left > 0) {
        const ssize_t n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, left, 0);
        if (n <= 0)
            throw errno_failure("copy_file_range");
        left -= static_cast<std::size_t>(n);
    }
}

// VmHWM of this process in kB: the peak resident set of its own memory so
// far. (getrusage's figure also holds the parent's peak at the exec.)
long peak_resident_kb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// One app host on the folders, with a `down` component to run routines on.
class ExportHost {
public:
    ExportHost(const Folders& f, std::uint64_t size)
    {
        if (auto registered = app_types::register_all_types(m_registry); !registered)
            throw std::runtime_error(registered.error());
        host::Settings settings;
        settings.assets_dir = f.assets.string();
        settings.data_dir = f.data.string();
        settings.gallery_dir = f.gallery.string();
        settings.language = platform::SystemLanguage::english;
        settings.ads_profile = "instant";
        settings.opener = host::OpenerMode::record;
        settings.max_download = std::max<std::uint64_t>(settings.max_download, size);
        auto created = host::Host::create(std::move(settings), m_registry);
        if (!created)
            throw std::runtime_error(created.error());
        m_host = std::move(created).value();
        auto loaded = m_host->runtime().load_scene_text(
            R"({"name": "main", "components": [{"type": "Tarnowick::Ads::down"}]})", "export bench", 0);
        if (!loaded)
            throw std::runtime_error("export bench: the scene did not load: " + loaded.error());
        m_owner = m_host->runtime().find_component<Tarnowick::Ads::down>("main");
        if (!m_owner)
            throw std::runtime_error("export bench: no down component in the scene");
    }

    struct Timing {
        double seconds = 0;
        double longest_frame = 0;
    };

    // Exports the archive; returns once its copy is written.
    Timing export_once(const Folders& f)
    {
        const std::size_t writes = m_host->events().count("file-written");
        Timing timing;
        const auto start = Clock::now();
        m_owner->start(BeginDownloadingContent(f.source().string(), ExportHandler(kFileName, Opening::write_only)));
        // As `play` does: a frame waits for transfers in flight, so the loop
        // does not spin while the file is being read.
        while (m_host->events().count("file-written") == writes) {
            if (m_host->fetch().in_flight() > 0)
                m_host->fetch().wait_idle();
            const auto frame_start = Clock::now();
            m_host->runtime().frame();
            timing.longest_frame = std::max(timing.longest_frame, seconds_since(frame_start));
        }
        timing.seconds = seconds_since(start);
        return timing;
    }

    // Until no transfer runs. The worker may go on reading in the rest of
    // a file for a moment; prepare_source waits for it to let go.
    void settle() { m_host->fetch().wait_idle(); }

private:
    platform::TypeRegistry m_registry;
    std::unique_ptr<host::Host> m_host;
    Tarnowick::Ads::down* m_owner = nullptr;
};

// --- figures

struct Figures {
    std::vector<double> seconds;
    // The export's longest frame, each round.
    std::vector<double> frames;
};

// Nearest rank: the smallest value with at least q of the values at or below it.
double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}
double median(const std::vector<double>& v) { return quantile(v, 0.5); }
double p90(const std::vector<double>& v) { return quantile(v, 0.9); }

// --- one size

enum class Copier { app_export, cp, dd, copy_file_range };
constexpr std::array kCopiers{Copier::app_export, Copier::cp, Copier::dd, Copier::copy_file_range};

const char* copier_name(Copier c)
{
    switch (c) {
    case Copier::app_export: return "export (app)";
    case Copier::cp: return "cp";
    case Copier::dd: return "dd bs=1M";
    case Copier::copy_file_range: return "copy_file_range";
    }
    return "?";
}

fs::path destination(const Folders& f, Copier c)
{
    switch (c) {
    case Copier::app_export: return f.export_copy();
    case Copier::cp: return f.data / "cp copy.mcaddon";
    case Copier::dd: return f.data / "dd copy.mcaddon";
    case Copier::copy_file_range: return f.data / "copy_file_range copy.mcaddon";
    }
    return {};
}

bool same_bytes(const fs::path& a, const fs::path& b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> bx(1u << 20), by(1u << 20);
    while (x && y) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount() || std::memcmp(bx.data(), by.data(), static_cast<std::size_t>(x.gcount())) != 0)
            return false;
    }
    return x.eof() && y.eof();
}

// Whether every timed copy is shown as it is made, besides the summary.
enum class Each { hidden, shown };

class SizeRun {
public:
    SizeRun(const fs::path& root, std::uint64_t size, Each each)
        : m_folders(folders_under(root)), m_size(size), m_each(each)
    {
        make_archive(m_folders, m_size);
        m_app = std::make_unique<ExportHost>(m_folders, m_size);
    }

    // One copy with the source as asked; its time goes into the figures.
    void copy(Copier c, Cache cache, bool timed)
    {
        const fs::path to = destination(m_folders, c);
        // The old copy gone and every dirty page written back, so no copy
        // pays for another's writeback (the kernel throttles whoever writes
        // while too much is dirty).
        m_app->settle();
        fs::remove(to);
        ::sync();
        prepare_source(m_folders.source(), cache);

        double seconds = 0, frame = 0;
        const auto start = Clock::now();
        switch (c) {
        case Copier::app_export: {
            const auto timing = m_app->export_once(m_folders);
            seconds = timing.seconds;
            frame = timing.longest_frame;
            break;
        }
        case Copier::cp:
        case Copier::dd: {
            const auto run = run_program(tool_command(c, to));
            seconds = seconds_since(start);
            if (!run)
                throw std::runtime_error(std::string(copier_name(c)) + " failed");
            break;
        }
        case Copier::copy_file_range:
            copy_with_copy_file_range(m_folders.source(), to);
            seconds = seconds_since(start);
            break;
        }

        if (fs::file_size(to) != m_size)
            throw std::runtime_error(std::string(copier_name(c)) + ": the copy has the wrong size");
        if (c == Copier::app_export) {
            if (!same_bytes(m_folders.source(), to))
                throw std::runtime_error("the export's copy differs from the source");
            for (const auto& entry : fs::directory_iterator(m_folders.data))
                if (entry.path().filename().string().find(".tmp.") != std::string::npos)
                    throw std::runtime_error("a temporary was left beside the copy: " + entry.path().string());
        }
        fs::remove(to);
        if (!timed)
            return;
        Figures& figures = m_figures[index(c)][cache == Cache::warm ? 0 : 1];
        figures.seconds.push_back(seconds);
        if (c == Copier::app_export)
            figures.frames.push_back(frame);
        if (m_each == Each::shown)
            std::fprintf(stderr, "%s, %s: %.1f ms\n", copier_name(c), cache_name(cache), seconds * 1e3);
    }

    void run(int rounds)
    {
        // One untimed pass, warm and cold, so no copy pays for first use
        // (the program's pages, the host's first fetch, the first read of
        // the freshly written source from the disk, which the first cold
        // copy of a run took up to four times as long over).
        for (Cache cache : {Cache::warm, Cache::cold})
            for (Copier c : kCopiers)
                copy(c, cache, false);
        for (int round = 0; round < rounds; ++round) {
            for (Cache cache : {Cache::warm, Cache::cold})
                for (std::size_t i = 0; i < kCopiers.size(); ++i)
                    copy(kCopiers[(i + static_cast<std::size_t>(round)) % kCopiers.size()], cache, true);
            std::fprintf(stderr, "\r%zu MB: round %d of %d", static_cast<std::size_t>(m_size >> 20), round + 1, rounds);
        }
        std::fprintf(stderr, "\n");
    }

    // Peak resident memory of one cold copy in a fresh process of this
    // program, in kB: this process's own peak holds every earlier round.
    // For the export, also the peak before it; for a tool, nothing there.
    std::pair<long, long> peak_in_child(Copier c)
    {
        const fs::path to = destination(m_folders, c);
        m_app->settle();
        fs::remove(to);
        ::sync();
        prepare_source(m_folders.source(), Cache::cold);
        std::vector<std::string> args{"/proc/self/exe"};
        if (c == Copier::app_export) {
            args.insert(args.end(), {"--peak-child", m_folders.root.string(), std::to_string(m_size)});
        } else {
            args.insert(args.end(), {"--peak-tool"});
            const auto tool = tool_command(c, to);
            args.insert(args.end(), tool.begin(), tool.end());
        }
        auto run = run_program(args);
        fs::remove(to);
        if (!run)
            throw std::runtime_error(std::string("the peak child of ") + copier_name(c) + " failed");
        long before = -1, peak = -1;
        std::istringstream in(run->output);
        in >> before >> peak;
        return {before, peak};
    }

    std::vector<std::string> tool_command(Copier c, const fs::path& to) const
    {
        const std::string from = m_folders.source().string();
        if (c == Copier::cp)
            return {"/bin/cp", from, to.string()};
        return {"/bin/dd", "if=" + from, "of=" + to.string(), "bs=1M", "status=none"};
    }

    // Returns whether every target was met.
    bool report(int rounds)
    {
        std::array<long, kCopiers.size()> peaks{};
        long before_kb = -1;
        for (Copier c : {Copier::app_export, Copier::cp, Copier::dd}) {
            const auto [before, peak] = peak_in_child(c);
            peaks[index(c)] = peak;
            if (c == Copier::app_export)
                before_kb = before;
        }
        const long peak_kb = peaks[index(Copier::app_export)];
        std::printf("\n%zu MB, %d rounds, each copy warm then cold in every round, in turn:\n",
                    static_cast<std::size_t>(m_size >> 20), rounds);
        std::printf("  %-16s %12s %8s %12s %8s %10s\n", "copy", "warm median", "p90", "cold median", "p90", "peak RSS");
        for (Copier c : kCopiers) {
            const auto& warm = m_figures[index(c)][0];
            const auto& cold = m_figures[index(c)][1];
            char peak_text[32] = "-";
            if (peaks[index(c)] > 0)
                std::snprintf(peak_text, sizeof peak_text, "%.1f MB", static_cast<double>(peaks[index(c)]) / 1024);
            std::printf("  %-16s %10.1f ms %5.1f ms %10.1f ms %5.1f ms %10s\n", copier_name(c),
                        1e3 * median(warm.seconds), 1e3 * p90(warm.seconds), 1e3 * median(cold.seconds),
                        1e3 * p90(cold.seconds), peak_text);
        }

        bool met = true;
        for (Cache cache : {Cache::warm, Cache::cold}) {
            const int k = cache == Cache::warm ? 0 : 1;
            const auto& app = m_figures[index(Copier::app_export)][k];
            Copier fastest_median = Copier::cp, fastest_p90 = Copier::cp;
            for (Copier c : kCopiers) {
                if (c == Copier::app_export)
                    continue;
                if (median(m_figures[index(c)][k].seconds) < median(m_figures[index(fastest_median)][k].seconds))
                    fastest_median = c;
                if (p90(m_figures[index(c)][k].seconds) < p90(m_figures[index(fastest_p90)][k].seconds))
                    fastest_p90 = c;
            }
            const double median_ratio = median(app.seconds) / median(m_figures[index(fastest_median)][k].seconds);
            const double p90_ratio = p90(app.seconds) / p90(m_figures[index(fastest_p90)][k].seconds);
            const bool ok = median_ratio <= kTimeTarget && p90_ratio <= kTimeTarget;
            met = met && ok;
            std::printf("  %s: export / fastest tool: median %.2f (%s), p90 %.2f (%s), target at most %.2f: %s\n",
                        cache_name(cache), median_ratio, copier_name(fastest_median), p90_ratio,
                        copier_name(fastest_p90), kTimeTarget, ok ? "met" : "MISSED");
            std::printf(
                "  %s: longest frame of an export (the frame that writes): median %.1f ms, p90 %.1f ms, "
                "most %.1f ms\n",
                cache_name(cache), 1e3 * median(app.frames), 1e3 * p90(app.frames), 1e3 * quantile(app.frames, 1.0));
        }
        const long limit_kb = static_cast<long>((m_size + kMemoryAllowance) >> 10);
        const bool memory_ok = peak_kb > 0 && peak_kb <= limit_kb;
        met = met && memory_ok;
        std::printf(
            "  peak resident memory of one export in a fresh process: %.1f MB (%.1f MB before it; limit "
            "%.1f MB): %s\n",
            static_cast<double>(peak_kb) / 1024, static_cast<double>(before_kb) / 1024,
            static_cast<double>(limit_kb) / 1024, memory_ok ? "met" : "MISSED");
        return met;
    }

private:
    static std::size_t index(Copier c) { return static_cast<std::size_t>(c); }

    Folders m_folders;
    std::uint64_t m_size;
    Each m_each;
    std::unique_ptr<ExportHost> m_app;
    std::array<std::array<Figures, 2>, kCopiers.size()> m_figures{};
};

// A child: one export in a fresh process, then the peak before it and its
// peak in kB on standard output.
int peak_child(const fs::path& root, std::uint64_t size)
{
    Folders f = folders_under(root);
    ExportHost app(f, size);
    const long before = peak_resident_kb();
    app.export_once(f);
    std::printf("%ld %ld\n", before, peak_resident_kb());
    return 0;
}

// A child: a copy tool started from a fresh, small process, then 0 and the
// tool's peak in kB on standard output.
int peak_tool(char** args)
{
    std::vector<std::string> command;
    for (; *args; ++args)
        command.emplace_back(*args);
    auto run = run_program(command);
    if (!run)
        return 1;
    std::printf("0 %ld\n", run->peak_kb);
    return 0;
}

// Whether the folder's disk and the memory hold a size: the source, a copy,
// and the temporary the export writes before its rename; the source's
// mapping and both copies in the page cache.
std::optional<std::string> no_room_for(const fs::path& folder, std::uint64_t size)
{
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0) {
        const std::uint64_t free_bytes = std::uint64_t{disk.f_bavail} * disk.f_frsize;
        if (free_bytes < 3 * size + (1ull << 30))
            return "the disk has " + std::to_string(free_bytes >> 20) + " MB free";
    }
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    while (meminfo >> key >> kb)
        if (key == "MemAvailable:" && kb * 1024 < 3 * size + (1ull << 30))
            return "the memory has " + std::to_string(kb >> 10) + " MB available";
    return std::nullopt;
}

std::vector<std::uint64_t> parse_sizes(const std::string& text)
{
    std::vector<std::uint64_t> sizes;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        const unsigned long long mb = std::strtoull(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || mb == 0)
            throw std::runtime_error("--sizes takes sizes in MB separated by commas, not \"" + text + "\"");
        sizes.push_back(std::uint64_t{mb} << 20);
    }
    return sizes;
}

int run_bench(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak-child") == 0)
        return peak_child(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (argc > 2 && std::strcmp(argv[1], "--peak-tool") == 0)
        return peak_tool(argv + 2);

    int rounds = 15;
    Each each = Each::hidden;
    std::vector<std::uint64_t> sizes{256u << 20, 1024u << 20};
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--rounds" && i + 1 < argc) {
                rounds = std::atoi(argv[++i]);
                if (rounds < 1)
                    throw std::runtime_error("--rounds takes a count of at least 1");
            } else if (arg == "--sizes" && i + 1 < argc) {
                sizes = parse_sizes(argv[++i]);
            } else if (arg == "--each") {
                each = Each::shown;
            } else {
                throw std::runtime_error("usage: export_bench [--rounds N] [--sizes MB[,MB...]] [--each]");
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export bench: %s\n", e.what());
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "export-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "export bench: cannot create a temporary folder\n");
        return 1;
    }
    int status = 0;
    bool all_met = true;
    try {
        for (std::uint64_t size : sizes) {
            if (auto reason = no_room_for(pattern, size)) {
                std::printf("\n%zu MB: left out, %s\n", static_cast<std::size_t>(size >> 20), reason->c_str());
                continue;
            }
            const fs::path root = fs::path(pattern) / (std::to_string(size >> 20) + "MB");
            {
                SizeRun run(root, size, each);
                run.run(rounds);
                all_met = run.report(rounds) && all_met;
            }
            fs::remove_all(root);
        }
        std::printf("\nall targets %s\n", all_met ? "met" : "NOT met");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export bench: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A failure of the bench itself is one line, never an abort.
    try {
        return run_bench(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export bench: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "export bench: stopped by an unknown error\n");
    }
    return 1;
}
