// The real program against a hostile disk: a file-size limit it did not ask
// for, a kill in the middle of an export, a full file system under its
// screenshots and its trace, a trace that is a device or a pipe, and links
// planted where it writes. Each runs the addon-app binary as a child.
#include "cli/app_runner.h"
#include "support/app_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kArchive = "2_Dynamic Lighting RTX.mcaddon";
constexpr const char* kSkin = "ddd (3).png";
constexpr const char* kAlbum = "Skins Minecraft";

// From the first guide to its export screen, then the export.
constexpr const char* kExportScript =
    "click guide/install\nwait 5.2\nclick guide/install\nframes 1\n"
    "expect scene 16\nclick export/open\nframes 3\n";
// From the catalogue to a skin saved through its rewarded video.
constexpr const char* kSkinScript =
    "wait 15.1\nclick main/rate/panel/x\nclick main/s2/skins\nclick main/s4/tiles/skin3\n"
    "wait 5.5\nframes 1\nclick main/s6/one2/save\nframes 1\nad finish\nframes 3\n";

// A work folder with copies of the shipped assets and scenes, and the
// arguments of a run on them.
struct Work {
    test::TempDir dir;
    Work()
    {
        test::copy_shipped(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "gallery");
    }
    std::string data() const { return dir / "data"; }
    std::string gallery() const { return dir / "gallery"; }
    std::string asset(const std::string& name) const { return dir / ("assets/" + name); }
    std::vector<std::string> play(const std::string& scene, const std::string& script,
                                  std::vector<std::string> extra = {}) const
    {
        test::write_file(dir / "s.play", script);
        std::vector<std::string> args{"--assets",   dir / "assets", "--scenes", dir / "scenes", "--data",
                                      data(),       "--gallery",    gallery(),  "--language",   "en",
                                      "--platform", "android",      "--scene",  scene};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"play", dir / "s.play"});
        return args;
    }
    std::string out() const { return dir / "out.txt"; }
};

bool has_line_with(const std::string& out, const std::string& text)
{
    const auto lines = test::lines_of(out);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
}

std::size_t lines_with(const std::string& out, const std::string& text)
{
    const auto lines = test::lines_of(out);
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; }));
}

// --- a file-size limit the program did not set

struct LimitCase {
    const char* name;
    const char* scene;
    const char* script;
    const char* asset;
    // The target, relative to the work folder.
    std::string target;
    // The start of the reason, as the pipeline words it.
    const char* cannot;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class FileSizeLimitKillsNothing : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimitKillsNothing, TheWriteFailsWithItsLineAndTheOldCopyStays)
{
    const LimitCase& c = GetParam();
    Work work;
    // Larger than the limit; what the pipeline reads ends where it did.
    std::string body = test::read_file(work.asset(c.asset));
    body += std::string(1 << 20, '\0');
    test::write_file(work.asset(c.asset), body);
    const std::string target = work.dir / c.target;
    fs::create_directories(fs::path(target).parent_path());
    test::write_file(target, "the earlier copy");

    test::AppProcess app(work.play(c.scene, c.script), work.out(), rlim_t{256 * 1024});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.wait(2min));
    const std::string out = test::read_file(work.out());
    EXPECT_EQ(app.signal(), 0) << "killed by signal " << app.signal() << "\n" << out;
    EXPECT_EQ(app.status(), 0) << out;
    EXPECT_EQ(lines_with(out, std::string(c.cannot) + " " + target + ": File too large"), 1u) << out;
    EXPECT_EQ(test::read_file(target), "the earlier copy");
    EXPECT_EQ(test::list_dir(fs::path(target).parent_path().string()),
              std::vector<std::string>{fs::path(target).filename().string()})
        << "a temporary was left";
}

INSTANTIATE_TEST_SUITE_P(Pipelines, FileSizeLimitKillsNothing,
                         ::testing::Values(LimitCase{"Export", "15", kExportScript, kArchive,
                                                     std::string("data/") + kArchive, "Cannot write"},
                                           LimitCase{"SkinSave", "2", kSkinScript, kSkin,
                                                     std::string("gallery/") + kAlbum + "/" + kSkin, "cannot write"}),
                         [](const ::testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

// --- an export killed in the middle of its write

std::vector<std::string> temporaries_in(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& name : test::list_dir(folder))
        if (name.find(".tmp.") != std::string::npos)
            found.push_back(name);
    return found;
}

TEST(KilledExport, ALaterWriteSweepsTheKilledWritersTemporaryAndKeepsALiveOnes)
{
    Work work;
    const std::string original = test::read_file(work.asset(kArchive));
    // Large enough that the write takes a while; sparse, so cheap to make.
    ASSERT_EQ(::truncate(work.asset(kArchive).c_str(), off_t{192} << 20), 0);
    const auto args = work.play("15", kExportScript);

    test::AppProcess killed(args, work.out());
    ASSERT_TRUE(killed.started());
    std::vector<std::string> left;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while ((left = temporaries_in(work.data())).empty() && std::chrono::steady_clock::now() < deadline &&
           !killed.wait(0ms))
        std::this_thread::sleep_for(200us);
    killed.kill_now();
    ASSERT_EQ(killed.signal(), SIGKILL) << "the export ended before it could be killed:\n"
                                        << test::read_file(work.out());
    left = temporaries_in(work.data());
    ASSERT_EQ(left.size(), 1u) << "the kill left no temporary to sweep";
    EXPECT_NE(left[0].find(".tmp." + std::to_string(killed.pid()) + "."), std::string::npos) << left[0];

    // A live writer's temporary, by its process id: this test's.
    const std::string live = std::string(kArchive) + ".tmp." + std::to_string(::getpid()) + ".0";
    test::write_file(work.data() + "/" + live, "a live writer's work");

    test::write_file(work.asset(kArchive), original);
    const auto later = test::run_app(args, work.out());
    ASSERT_EQ(later.status, 0) << later.out;
    EXPECT_EQ(test::read_file(work.data() + "/" + kArchive), original);
    EXPECT_EQ(test::list_dir(work.data()), (std::vector<std::string>{kArchive, live}));
    EXPECT_EQ(test::read_file(work.data() + "/" + live), "a live writer's work");
}

// --- a full file system

// A small tmpfs of the test's own; the test is skipped where it cannot be
// mounted (not root, no mount namespace rights).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& size)
    {
        fs::create_directories(m_dir / "mnt");
        if (::mount("tmpfs", path().c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0)
            m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(path().c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return m_mounted; }
    std::string path() const { return m_dir / "mnt"; }
    // Takes every free byte with one file.
    void fill()
    {
        const int fd = ::open((path() + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string block(64 * 1024, 'f');
        for (int i = 0; i < 100000 && ::write(fd, block.data(), block.size()) > 0;) // bounded
            ++i;
        for (int i = 0; i < 100000 && ::write(fd, block.data(), 1) > 0;)
            ++i;
        ::close(fd);
    }

private:
    test::TempDir m_dir;
    bool m_mounted = false;
};

#define SKIP_UNLESS_MOUNTED(disk)                                                                                      \
    if (!(disk).mounted())                                                                                             \
    GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)"

TEST(FullDisk, AFailedScreenshotSaysWhyAndKeepsTheEarlierOne)
{
    SmallFileSystem disk("256k");
    SKIP_UNLESS_MOUNTED(disk);
    Work work;
    const std::string shot = disk.path() + "/s.png";
    const std::string earlier = std::string("\x89PNG\r\n\x1a\n", 8) + "the earlier screenshot";
    test::write_file(shot, earlier);
    disk.fill();

    const auto run = test::run_app(work.play("0", "frames 1\nscreenshot " + shot + "\n"), work.out());
    if (run.out.find("screenshots need the desktop front") != std::string::npos)
        GTEST_SKIP() << "this build draws no screenshots";
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(
        has_line_with(run.out, "s.play:2: screenshot " + shot + ": cannot write " + shot + ": No space left on device"))
        << run.out;
    EXPECT_EQ(test::read_file(shot), earlier);
    EXPECT_EQ(test::list_dir(disk.path()), (std::vector<std::string>{"filler", "s.png"}));
}

TEST(FullDisk, TheTourFailsAtAStepNamingTheReason)
{
    SmallFileSystem disk("256k");
    SKIP_UNLESS_MOUNTED(disk);
    Work work;
    disk.fill();
    const auto run =
        test::run_app({"--assets", work.dir / "assets", "--scenes", work.dir / "scenes", "--language", "en", "tour"},
                      work.out(), {"TMPDIR=" + disk.path()});
    if (run.out.find("screenshots: none") != std::string::npos)
        GTEST_SKIP() << "this build draws no screenshots";
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(has_line_with(run.out, ": No space left on device")) << run.out;
    EXPECT_TRUE(has_line_with(run.out, "addon-app: the tour failed at step 1 of ")) << run.out;
}

// --- a trace that cannot be written

enum class TraceAt { dev_full, pipe_without_reader, pipe_with_reader, pipe_reader_leaves, full_disk };

struct TraceCase {
    const char* name;
    TraceAt at;
    int status;
    // The reason of its one error line; null when the run has none.
    const char* reason;
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

class TraceFault : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceFault, IsOneLineAndAStatusNeverASilentCutOrAHang)
{
    const TraceCase& c = GetParam();
    Work work;
    std::optional<SmallFileSystem> disk;
    std::string trace;
    std::string received;
    std::thread reader;
    switch (c.at) {
    case TraceAt::dev_full: trace = "/dev/full"; break;
    case TraceAt::pipe_without_reader:
    case TraceAt::pipe_with_reader:
    case TraceAt::pipe_reader_leaves:
        trace = work.dir / "trace.pipe";
        ASSERT_EQ(::mkfifo(trace.c_str(), 0644), 0);
        if (c.at != TraceAt::pipe_without_reader) {
            const bool leaves = c.at == TraceAt::pipe_reader_leaves;
            // Open before the program starts, so the reader is there.
            const int fd = ::open(trace.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ::fcntl(fd, F_SETFL, 0);
            reader = std::thread([fd, leaves, &received] {
                // A read before any writer came, or after the last one left,
                // returns 0: the end is a 0 after the first bytes.
                char chunk[4096];
                const auto deadline = std::chrono::steady_clock::now() + 30s;
                while (std::chrono::steady_clock::now() < deadline) {
                    const ssize_t n = ::read(fd, chunk, sizeof chunk);
                    if (n > 0 && leaves)
                        break; // with the first bytes, early in the run
                    if (n > 0)
                        received.append(chunk, static_cast<std::size_t>(n));
                    else if (n == 0 && received.empty())
                        std::this_thread::sleep_for(1ms);
                    else if (n == 0 || errno != EINTR)
                        break;
                }
                ::close(fd);
            });
        }
        break;
    case TraceAt::full_disk:
        disk.emplace("64k");
        SKIP_UNLESS_MOUNTED(*disk);
        trace = disk->path() + "/trace.jsonl";
        break;
    }
    // Node dumps make the trace far larger than the small disk.
    std::string script = "frames 1\n";
    for (int i = 0; i < 20; ++i)
        script += "dump\n";
    const auto run = test::run_app(work.play("2", script, {"--trace", trace}), work.out(), {}, 30s);
    if (reader.joinable())
        reader.join();

    EXPECT_FALSE(run.timed_out) << run.out;
    EXPECT_EQ(run.status, c.status) << run.out;
    if (c.reason) {
        EXPECT_EQ(lines_with(run.out, "addon-app: cannot write the trace file " + trace + ": " + c.reason), 1u)
            << run.out;
    } else {
        EXPECT_EQ(lines_with(run.out, "cannot write the trace file"), 0u) << run.out;
    }
    if (c.at == TraceAt::pipe_with_reader) {
        EXPECT_NE(received.find("\"scene-loaded\""), std::string::npos) << received.substr(0, 200);
    }
    if (c.at == TraceAt::full_disk) {
        // Cut back to whole lines, each one a record.
        const std::string text = test::read_file(trace);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        for (const auto& line : test::lines_of(text))
            EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TraceFault,
    ::testing::Values(TraceCase{"DevFull", TraceAt::dev_full, 1, "No space left on device"},
                      TraceCase{"PipeWithoutReader", TraceAt::pipe_without_reader, 2, "it is a pipe with no reader"},
                      TraceCase{"PipeWithReader", TraceAt::pipe_with_reader, 0, nullptr},
                      TraceCase{"PipeWhoseReaderLeaves", TraceAt::pipe_reader_leaves, 1, "Broken pipe"},
                      TraceCase{"FullDiskMidRun", TraceAt::full_disk, 1, "No space left on device"}),
    [](const ::testing::TestParamInfo<TraceCase>& p) { return std::string(p.param.name); });

// --- links planted where the program writes

TEST(PlantedLink, TheToursScriptReplacesALinkAtItsNameInsteadOfWritingThroughIt)
{
    Work work;
    const std::string outside = work.dir / "outside.txt";
    test::write_file(outside, "not the tour's");
    fs::create_symlink(outside, work.dir / "tour.play");
    const auto run = test::run_app({"--assets", work.dir / "assets", "--scenes", work.dir / "scenes", "--language",
                                    "en", "--data", work.data(), "--gallery", work.gallery(), "tour"},
                                   work.out());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(test::read_file(outside), "not the tour's");
    EXPECT_FALSE(fs::is_symlink(work.dir / "tour.play"));
    EXPECT_EQ(test::read_file(work.dir / "tour.play").rfind("expect scene 0\n", 0), 0u);
}

} // namespace
