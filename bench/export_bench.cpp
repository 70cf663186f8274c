// How the add-on export compares with a plain file copy: a 256 MB archive
// goes from the asset folder to the data folder through the real host's
// fetch and write (BeginDownloadingContent with the export handler), beside
// /bin/cp of the same file in the same run. Also the export's peak memory,
// measured in a fresh child process so nothing else counts.
//
// Targets: export time at most 1.3 times cp; peak resident memory at most
// the file size plus 32 MB. A summary with both figures follows the table.
#include "cli/app_types.h"
#include "host/host.h"
#include "install/begin_downloading_content.h"
#include "install/down.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFileSize = 256u << 20;
constexpr const char* kFileName = "big archive.mcaddon";

struct Folders {
    fs::path root, assets, data, gallery;
    fs::path source() const { return assets / kFileName; }
    fs::path export_copy() const { return data / kFileName; }
    fs::path cp_copy() const { return data / "cp copy.mcaddon"; }
};

Folders folders_under(const fs::path& root)
{
    return {root, root / "assets", root / "data", root / "gallery"};
}

void make_archive(const Folders& f)
{
    fs::create_directories(f.assets);
    fs::create_directories(f.data);
    fs::create_directories(f.gallery);
    std::vector<char> block(1u << 20);
    std::uint64_t x = 0x9e3779b97f4a7c15ull;
    std::ofstream out(f.source(), std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < kFileSize; written += block.size()) {
        for (auto& c : block) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            c = static_cast<char>(x);
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    if (!out)
        throw std::runtime_error("cannot write " + f.source().string());
}

// Runs a program with an argument vector (no shell); its standard output
// comes back as text. Returns nothing when it cannot start or fails.
std::optional<std::string> run_program(const std::vector<std::string>& args)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    std::string output;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    if (rc != 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

// VmHWM of this process in kB: the peak resident set so far.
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
    explicit ExportHost(const Folders& f)
    {
        if (auto registered = cli::register_all_types(m_registry); !registered)
            throw std::runtime_error(registered.error());
        host::Settings settings;
        settings.assets_dir = f.assets.string();
        settings.data_dir = f.data.string();
        settings.gallery_dir = f.gallery.string();
        settings.language = platform::SystemLanguage::english;
        settings.ads_profile = "instant";
        settings.opener = host::OpenerMode::record;
        auto created = host::Host::create(std::move(settings), m_registry);
        if (!created)
            throw std::runtime_error(created.error());
        m_host = std::move(created).value();
        if (!m_host->runtime().load_scene_text(R"({"name": "main", "components": [{"type": "Tarnowick::Ads::down"}]})",
                                               "export bench", 0))
            throw std::runtime_error("export bench: the scene did not load");
        m_owner = m_host->runtime().find_component<Tarnowick::Ads::down>("main");
    }

    // Exports the archive and returns once its copy is written.
    void export_once(const Folders& f)
    {
        const std::size_t writes = m_host->events().count("file-written");
        m_owner->start(BeginDownloadingContent(f.source().string(), ExportHandler(kFileName, Opening::write_only)));
        // Waiting for the background transfer before each frame keeps the
        // loop from spinning while the file is being mapped.
        while (m_host->events().count("file-written") == writes) {
            m_host->fetch().wait_idle();
            m_host->runtime().frame();
        }
    }

private:
    platform::TypeRegistry m_registry;
    std::unique_ptr<host::Host> m_host;
    Tarnowick::Ads::down* m_owner = nullptr;
};

std::unique_ptr<Folders> g_folders;
std::vector<double> g_cp_seconds, g_export_seconds;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Before each timed copy: the old copy gone and every dirty page written
// back, so neither side pays for the other's writeback (the kernel throttles
// whoever writes while too much is dirty).
void settle(const fs::path& copy)
{
    fs::remove(copy);
    ::sync();
}

void BM_CopyWithCp(benchmark::State& state)
{
    const Folders& f = *g_folders;
    for (auto _ : state) {
        settle(f.cp_copy());
        auto start = std::chrono::steady_clock::now();
        auto ok = run_program({"/bin/cp", f.source().string(), f.cp_copy().string()});
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("cp failed");
            break;
        }
        state.SetIterationTime(seconds);
        g_cp_seconds.push_back(seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_ExportThroughHost(benchmark::State& state)
{
    const Folders& f = *g_folders;
    ExportHost app(f);
    for (auto _ : state) {
        settle(f.export_copy());
        auto start = std::chrono::steady_clock::now();
        app.export_once(f);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (fs::file_size(f.export_copy()) != kFileSize) {
            state.SkipWithError("the copy has the wrong size");
            break;
        }
        state.SetIterationTime(seconds);
        g_export_seconds.push_back(seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(BM_CopyWithCp)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportThroughHost)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// The child: one export in a fresh process, then its peak (and the peak
// before the export) in kB on standard output.
int peak_child(const fs::path& root)
{
    Folders f = folders_under(root);
    ExportHost app(f);
    const long before = peak_resident_kb();
    app.export_once(f);
    std::printf("%ld %ld\n", before, peak_resident_kb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak-child") == 0)
        return peak_child(argv[2]);

    std::string pattern = (fs::temp_directory_path() / "export-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "export bench: cannot create a temporary folder\n");
        return 1;
    }
    g_folders = std::make_unique<Folders>(folders_under(pattern));
    int status = 0;
    try {
        make_archive(*g_folders);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        long before_kb = -1, peak_kb = -1;
        if (auto out = run_program({"/proc/self/exe", "--peak-child", pattern})) {
            std::istringstream in(*out);
            in >> before_kb >> peak_kb;
        }
        const double cp = median(g_cp_seconds), exported = median(g_export_seconds);
        const double ratio = cp > 0 ? exported / cp : 0;
        const long limit_kb = static_cast<long>((kFileSize >> 10) + (32 << 10));
        std::printf("\nexport of %zu MB: median %.3f s, cp median %.3f s, ratio %.2f (target at most 1.30): %s\n",
                    kFileSize >> 20, exported, cp, ratio, ratio > 0 && ratio <= 1.3 ? "met" : "MISSED");
        std::printf("peak resident memory of one export: %.1f MB (%.1f MB before it; limit %.1f MB): %s\n",
                    static_cast<double>(peak_kb) / 1024, static_cast<double>(before_kb) / 1024,
                    static_cast<double>(limit_kb) / 1024, peak_kb > 0 && peak_kb <= limit_kb ? "met" : "MISSED");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export bench: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return status;
}
