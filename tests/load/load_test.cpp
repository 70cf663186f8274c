// The shipped main scene under load: a thousand presses of install,
// skin-save and screen-change buttons a frame apart, so that progress runs,
// notices, fetches and ads overlap; and an hour of virtual time with the ad
// network cycling, once with the test draining the journals and once with the
// Host as the window makes it, bounded journals that nothing drains.
// Afterwards the app is still on its scene, nothing written is truncated, and
// memory, open files, routines and fetches are back where they were.
#include "app/controller.h"
#include "app_types/app_types.h"
#include "skins/save_skin.h"
#include "support/app_statics.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::LogLevel;
using Tarnowick::Ads::SaveSkin;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool heap_is_measurable = false; // the sanitizer's heap is not malloc's
#else
constexpr bool heap_is_measurable = true;
#endif

std::size_t open_files()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

// How much the heap may grow over a stretch of the run: a little slack for
// the allocator, plus the simulated ad network's record of every event it
// delivered (kept for tests and scripts: a name a line, about a hundred
// bytes each with the list's growth).
std::size_t heap_allowance(std::size_t events_delivered) { return 64 * 1024 + 160 * events_delivered; }

enum class Kind { install, skin, screen };

struct Press {
    const char* path;
    Kind kind;
};

// The buttons pressed; at any moment only those on the shown screen take a press.
constexpr std::array presses{
    Press{"main/s3/install", Kind::install},    Press{"main/s10/watch", Kind::install},
    Press{"main/s7/button", Kind::install},     Press{"main/s8/open", Kind::install},
    Press{"main/s4/tiles/skin5", Kind::skin},   Press{"main/s4/tiles/skin6", Kind::skin},
    Press{"main/s6/one/save", Kind::skin},      Press{"main/s6/one1/save", Kind::skin},
    Press{"main/s6/one2/save", Kind::skin},     Press{"main/s5/furniture", Kind::skin},
    Press{"main/s2/cards/mod1", Kind::screen},  Press{"main/s2/cards/mod2", Kind::screen},
    Press{"main/s2/cards/mod3", Kind::screen},  Press{"main/s2/skins", Kind::screen},
    Press{"main/s2/more", Kind::screen},        Press{"main/s3/back", Kind::screen},
    Press{"main/s4/back", Kind::screen},        Press{"main/s4/tiles/skin1", Kind::screen},
    Press{"main/s4/tiles/skin3", Kind::screen}, Press{"main/s5/back", Kind::screen},
    Press{"main/s6/back", Kind::screen},        Press{"main/s8/done", Kind::screen},
    Press{"main/s10/back", Kind::screen},
};

// One minute of someone using the main screen: a paid screen change there and
// back three times (every second one waits for an interstitial) and, every
// third minute, an installation through the gate and the rewarded video.
// Ends on the main screen whatever happened; 1 when an installation was
// handed over.
int use_the_main_screen_for_a_minute(host::Runtime& rt, int minute)
{
    // A press the screen is not showing is passed over, as a person's would be.
    auto press = [&rt](std::string_view path) { return rt.click(path).ok(); };
    int installs = 0;
    for (int step = 0; step < 3; ++step) {
        press("main/s2/cards/mod1");
        rt.run_for(8.0);
        press("main/s3/back");
        rt.run_for(2.0);
        press("main/s2/skins");
        rt.run_for(8.0);
        press("main/s4/back");
        rt.run_for(2.0);
    }
    if (minute % 3 == 0) {
        press("main/s2/cards/mod2");
        rt.run_for(6.0);
        press("main/s3/install");
        rt.run_frames(1);
        press("main/s10/watch"); // ShowRewarded
        rt.run_for(12.0);        // the video plays 5 s, the progress 5 s
        press("main/s7/button");
        rt.run_frames(1);
        if (press("main/s8/open"))
            ++installs;
        rt.run_for(1.0);
        press("main/s8/done");
        rt.run_for(6.0);
    }
    if (!rt.find_node("main/s2")->shown_in_hierarchy())
        if (!press("main/s3/back"))
            press("main/s8/done");
    return installs;
}

class LoadedMainScene : public ::testing::Test {
protected:
    void start(const std::string& ads_profile, host::FrameStep dt)
    {
        TestHostOptions options;
        options.scenes_dir = ADDON_SOURCE_DIR "/scenes";
        options.ads_profile = ads_profile;
        options.dt = dt;
        host = std::make_unique<TestHost>(options);
        fs::copy(ADDON_SOURCE_DIR "/assets", host->asset_dir(), fs::copy_options::recursive);
        ASSERT_TRUE(host->runtime().load_scene(2)) << host->log_text();
        host->run(16.0); // the start-up ends on the main screen
        ASSERT_TRUE(host->runtime().find_node("main/s2")->shown_in_hierarchy()) << host->log_text();
    }

    // Takes the lines written so far into the tally and drops them with the
    // host events, so that what the app keeps in memory is not the record of
    // the test.
    void drain()
    {
        for (const auto& line : host->lines()) {
            if (line.level == LogLevel::error)
                errors.push_back(line.text);
            else if (line.level == LogLevel::warning)
                ++warnings;
        }
        for (const auto& e : host->events().all())
            ++events[e.event];
        host->host().log().clear();
        host->events().clear();
    }

    // Lets every routine and fetch end: the progress runs take 5 s, a notice 2 s.
    void settle()
    {
        host->run(12.0);
        ASSERT_TRUE(host->host().fetch().wait_idle());
        host->frames(2);
    }

    // Everything the app wrote is a whole copy of its source.
    void expect_whole_copies()
    {
        for (const auto& folder : {host->data_dir(), host->gallery_dir() + "/" + SaveSkin::album}) {
            if (!fs::exists(folder))
                continue;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                EXPECT_EQ(name.find(".tmp."), std::string::npos) << "a temporary was left: " << name;
                const std::string source = host->asset_dir() + "/" + name;
                if (fs::exists(source)) {
                    EXPECT_EQ(test::read_file(entry.path().string()), test::read_file(source)) << name;
                }
            }
        }
    }

    // First: it outlives the host.
    AppStatics statics;
    std::unique_ptr<TestHost> host;
    std::vector<std::string> errors;
    std::size_t warnings = 0;
    std::map<std::string, std::size_t> events;
};

TEST_F(LoadedMainScene, AThousandRapidPressesLeaveMemoryFilesRoutinesAndFetchesFlat)
{
    start("instant,length=0.3", {1, 60});
    std::mt19937 random(20240611);
    std::map<Kind, int> taken;
    std::size_t peak_routines = 0, peak_fetches = 0;

    // One round: 200 accepted presses, each one frame after the last.
    auto round = [&] {
        int accepted = 0;
        for (int attempt = 0; accepted < 200 && attempt < 40'000; ++attempt) {
            const Press& p = presses[random() % presses.size()];
            // The progress screen's button does nothing while its bar fills:
            // a person waits for the progress to end, then presses it.
            if (std::string_view(p.path) == "main/s7/button" &&
                host->runtime().find_node("main/s7")->shown_in_hierarchy())
                for (int i = 0; i < 600 && Tarnowick::Ads::Controller::LoadA; ++i)
                    host->frames(1);
            if (!host->runtime().click(p.path))
                continue; // not on the shown screen now
            ++accepted;
            ++taken[p.kind];
            peak_routines = std::max(peak_routines, host->runtime().routine_count());
            peak_fetches = std::max(peak_fetches, host->host().fetch().in_flight());
            host->frames(1);
            if (accepted % 25 == 0)
                drain();
        }
        return accepted;
    };

    ASSERT_EQ(round(), 200); // warm-up: every kind of work has run once
    settle();
    drain();
    const std::size_t heap_before = heap_in_use();
    const std::size_t files_before = open_files();
    const auto fetches_before = host->host().fetch().counters();
    const std::size_t delivered_before = host->host().ads().delivered().size();

    // The thousand presses measured.
    for (int r = 0; r < 5; ++r)
        ASSERT_EQ(round(), 200);
    settle();
    drain();

    const std::size_t heap_after = heap_in_use();
    const std::size_t files_after = open_files();
    const auto fetches = host->host().fetch().counters();
    std::cout << "[ figures  ] presses (warm-up included): install " << taken[Kind::install] << ", skin "
              << taken[Kind::skin] << ", screen " << taken[Kind::screen] << "; fetches "
              << fetches.created - fetches_before.created << "; heap in use " << heap_before << " -> " << heap_after
              << " bytes; open files " << files_before << " -> " << files_after << "; routines "
              << host->runtime().routine_count() << "; Java handles " << host->host().java().live_handles()
              << "; at the peak " << peak_routines << " routines and " << peak_fetches << " fetches at once\n";

    // Every kind of button was pressed many times, and the presses did their work.
    EXPECT_GE(taken[Kind::install], 100);
    EXPECT_GE(taken[Kind::skin], 100);
    EXPECT_GE(taken[Kind::screen], 100);
    EXPECT_GT(events["open-content"], 0u);
    EXPECT_GT(events["gallery-save"], 0u);
    EXPECT_GT(fetches.created - fetches_before.created, 100u);
    // The work overlapped.
    EXPECT_GE(peak_routines, 3u);

    EXPECT_TRUE(errors.empty()) << errors.size() << " error lines, the first: " << errors.front();
    EXPECT_EQ(host->runtime().scene_index(), 2);
    EXPECT_EQ(fetches.live, 0u);
    EXPECT_EQ(host->host().fetch().in_flight(), 0u);
    EXPECT_LE(host->runtime().routine_count(), 4u);
    // The content opener's class and activity are kept for the process.
    EXPECT_LE(host->host().java().live_handles(), 2u);
    EXPECT_EQ(files_after, files_before);
    if (heap_is_measurable) {
        const std::size_t allowed = heap_allowance(host->host().ads().delivered().size() - delivered_before);
        EXPECT_LE(heap_after, heap_before + allowed)
            << "the heap grew by " << heap_after - heap_before << " bytes, " << allowed << " allowed";
    }
    expect_whole_copies();
}

// An hour of virtual time at the app's 1/60 s frames (216,000 of them): the
// default ad network (1 s start-up, 2 s loads, 5 s ads), a paid screen change
// every 20 s and a rewarded installation every 3 minutes.
TEST_F(LoadedMainScene, AnHourWithTheAdNetworkCyclingKeepsEverythingFlat)
{
    start("default", {1, 60});
    std::size_t heap_at_ten = 0, files_at_ten = 0, delivered_at_ten = 0;
    int installs = 0;

    for (int m = 1; m <= 60; ++m) {
        installs += use_the_main_screen_for_a_minute(host->runtime(), m);
        drain();
        if (m == 10) {
            settle();
            drain();
            heap_at_ten = heap_in_use();
            files_at_ten = open_files();
            delivered_at_ten = host->host().ads().delivered().size();
        }
    }
    settle();
    drain();

    const std::size_t heap_after = heap_in_use();
    const std::size_t files_after = open_files();
    std::cout << "[ figures  ] virtual " << host->runtime().now_seconds() << " s; interstitials " << events["ad-show"]
              << " shows; installs " << installs << "; heap in use " << heap_at_ten << " -> " << heap_after
              << " bytes; open files " << files_at_ten << " -> " << files_after << "; routines "
              << host->runtime().routine_count() << "; warnings " << warnings << "\n";

    EXPECT_GE(host->runtime().now_seconds(), 3600.0);
    EXPECT_EQ(host->runtime().scene_index(), 2);
    EXPECT_TRUE(errors.empty()) << errors.size() << " error lines, the first: " << errors.front();
    // The network went on cycling: an interstitial on every second change, a
    // video for every installation.
    EXPECT_GE(events["ad-show"], 150u);
    EXPECT_GE(events["ad-closed"], 150u);
    EXPECT_GE(installs, 15);
    EXPECT_EQ(host->host().fetch().counters().live, 0u);
    EXPECT_LE(host->runtime().routine_count(), 4u);
    EXPECT_LE(host->host().java().live_handles(), 2u);
    EXPECT_EQ(files_after, files_at_ten);
    if (heap_is_measurable) {
        const std::size_t allowed = heap_allowance(host->host().ads().delivered().size() - delivered_at_ten);
        EXPECT_LE(heap_after, heap_at_ten + allowed)
            << "the heap grew by " << heap_after - heap_at_ten << " bytes, " << allowed << " allowed";
    }
    expect_whole_copies();
}

// Counts what was written, whatever the journals keep of it.
class LineCounter final : public host::TimedLogSink {
public:
    void write(const host::LogLine&) override { ++count; }
    std::size_t count = 0;
};

// What the window keeps in memory over an hour: its Host as the window makes
// it (bounded journals, the default ad network), on virtual time and without
// the console so that an hour takes a moment. The same minute of use as
// above, from the publisher's splash on. Nothing drains the journals here,
// as nothing does at the window: they stay at their bound, and the heap
// after ten minutes is the heap after sixty. This use writes about 1,300 log
// lines, 900 host events and 950 ad events an hour, so the window's bound of
// a few thousand is only reached after hours; the bound here is lowered to
// one that ten minutes cross, the same mechanism at a smaller number.
TEST_F(LoadedMainScene, AnHourAtTheWindowKeepsTheJournalsAtTheirBoundAndTheHeapFlat)
{
    test::TempDir root;
    host::Settings settings;
    settings.assets_dir = ADDON_SOURCE_DIR "/assets";
    settings.scenes_dir = ADDON_SOURCE_DIR "/scenes";
    settings.data_dir = root / "data";
    settings.gallery_dir = root / "gallery";
    settings.language = platform::SystemLanguage::english;
    settings.ads_profile = "default";
    settings.opener = host::OpenerMode::record; // nothing is opened on the machine running the test
    settings.first_scene = 0;
    fs::create_directories(settings.data_dir);
    host::HostOptions options = host::HostOptions::window();
    options.time = host::TimeMode::virtual_time;
    options.console = host::ConsoleOutput::off;
    ASSERT_EQ(options.journals, host::JournalMode::bounded);
    options.journal_capacity = 128;
    const std::size_t bound = options.journal_capacity;

    platform::TypeRegistry registry;
    const auto registered = app_types::register_all_types(registry);
    ASSERT_TRUE(registered.ok()) << registered.error();
    auto created = host::Host::create(settings, registry, options);
    ASSERT_TRUE(created) << created.error();
    host::Host& app = **created;
    LineCounter lines_written;
    app.log_hub().attach(&lines_written);
    std::size_t events_recorded = 0;
    const int listener = app.events().add_listener([&](const host::HostEvent&) { ++events_recorded; });

    auto& rt = app.runtime();
    ASSERT_TRUE(app.load_first_scene());
    rt.run_for(26.0); // the two splashes and the start-up
    ASSERT_EQ(rt.scene_index(), 2);
    if (auto rate = rt.find_node("main/rate/panel"); rate && rate->shown_in_hierarchy()) {
        ASSERT_TRUE(rt.click("main/rate/panel/x"));
    }
    rt.run_for(1.0);
    ASSERT_TRUE(rt.find_node("main/s2")->shown_in_hierarchy());

    struct Sizes {
        std::size_t log, events, delivered;
    };
    auto sizes = [&] {
        return Sizes{app.log().lines().size(), app.events().all().size(), app.ads().delivered().size()};
    };
    auto settle_down = [&] {
        rt.run_for(12.0);
        ASSERT_TRUE(app.fetch().wait_idle());
        rt.run_frames(2);
    };
    std::size_t heap_at_ten = 0, files_at_ten = 0;
    Sizes at_ten{};
    int installs = 0;
    for (int m = 1; m <= 60; ++m) {
        installs += use_the_main_screen_for_a_minute(rt, m);
        if (m == 10) {
            settle_down();
            heap_at_ten = heap_in_use();
            files_at_ten = open_files();
            at_ten = sizes();
        }
    }
    settle_down();
    const std::size_t heap_after = heap_in_use();
    const std::size_t files_after = open_files();
    const Sizes after = sizes();
    app.events().remove_listener(listener);
    app.log_hub().detach(&lines_written);

    std::cout << "[ figures  ] virtual " << rt.now_seconds() << " s; written: " << lines_written.count << " log lines, "
              << events_recorded << " host events; kept (bound " << bound << "): log " << at_ten.log << " -> "
              << after.log << ", host events " << at_ten.events << " -> " << after.events << ", ad events "
              << at_ten.delivered << " -> " << after.delivered << "; installs " << installs << "; heap in use "
              << heap_at_ten << " -> " << heap_after << " bytes\n";

    std::size_t errors = 0;
    for (const auto& line : app.log().lines())
        errors += line.level == LogLevel::error;
    EXPECT_EQ(errors, 0u) << app.events().text();
    EXPECT_GE(rt.now_seconds(), 3600.0);
    EXPECT_EQ(rt.scene_index(), 2);
    EXPECT_GE(app.events().count("ad-show"), 1u) << "the ad network stopped cycling";
    EXPECT_GE(installs, 15);
    // Each journal filled up, then kept only the recent entries.
    for (const auto& [name, kept_at_ten, kept] :
         {std::tuple{"log lines", at_ten.log, after.log}, std::tuple{"host events", at_ten.events, after.events},
          std::tuple{"delivered ad events", at_ten.delivered, after.delivered}}) {
        SCOPED_TRACE(name);
        EXPECT_LE(kept_at_ten, bound);
        EXPECT_LE(kept, bound);
        EXPECT_GE(kept, bound - bound / 32) << "the journal never reached its bound: the soak proves nothing";
    }
    EXPECT_GT(lines_written.count, bound) << "fewer lines than the bound were written";
    EXPECT_GT(events_recorded, bound) << "fewer host events than the bound were recorded";
    EXPECT_EQ(files_after, files_at_ten);
    EXPECT_EQ(app.fetch().counters().live, 0u);
    EXPECT_LE(rt.routine_count(), 4u);
    if (heap_is_measurable) {
        EXPECT_LE(heap_after, heap_at_ten + 64 * 1024)
            << "the heap grew by " << heap_after - heap_at_ten << " bytes in fifty minutes";
    }
}

} // namespace
