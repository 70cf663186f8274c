// The in-memory journals: everything by default, or the most recent entries
// only, in order, when bounded; a bounded Host still gives the trace and the
// listeners every entry.
#include "host/host.h"
#include "host/services/journal.h"

#include "support/host_settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using IntJournal = host::Journal<int>;

std::vector<int> run_of(int first, int last)
{
    std::vector<int> out(static_cast<std::size_t>(last - first + 1));
    std::iota(out.begin(), out.end(), first);
    return out;
}

TEST(Journal, KeepsTheMostRecentEntriesInOrder)
{
    struct Case {
        std::size_t capacity;
        int pushed;
        // The oldest entry the journal may still hold, and the fewest it holds.
        std::size_t least_kept;
    };
    for (const auto& c : {
             Case{IntJournal::unbounded, 1000, 1000},
             Case{128, 100, 100},  // below the bound: everything
             Case{128, 1000, 126}, // the oldest go a few at a time
             Case{4096, 10'000, 4032},
             Case{3, 10, 2},
             Case{1, 10, 1},
             Case{0, 10, 0},
         }) {
        SCOPED_TRACE("capacity " + std::to_string(c.capacity) + ", " + std::to_string(c.pushed) + " pushed");
        IntJournal j;
        j.set_capacity(c.capacity);
        for (int i = 0; i < c.pushed; ++i)
            j.push_back(i);
        const auto& kept = j.entries();
        EXPECT_LE(kept.size(), c.capacity);
        EXPECT_GE(kept.size(), c.least_kept);
        if (kept.empty())
            continue;
        // The newest, with nothing missing between them.
        EXPECT_EQ(kept, run_of(c.pushed - static_cast<int>(kept.size()), c.pushed - 1));
    }
}

TEST(Journal, ALowerCapacityKeepsTheNewest)
{
    IntJournal j;
    for (int i = 0; i < 100; ++i)
        j.push_back(i);
    j.set_capacity(10);
    EXPECT_EQ(j.entries(), run_of(90, 99));
    j.push_back(100);
    EXPECT_EQ(j.entries().back(), 100);
    EXPECT_LE(j.entries().size(), 10u);
}

// Log lines, host events and the ad network's deliveries, 300 of each, on a
// Host with a trace and a listener.
TEST(Journal, ABoundedHostKeepsTheRecentEntriesAndTheTraceGetsThemAll)
{
    constexpr int written = 300;
    constexpr std::size_t bound = 64;
    for (const auto mode : {host::JournalMode::unbounded, host::JournalMode::bounded}) {
        const bool bounded = mode == host::JournalMode::bounded;
        SCOPED_TRACE(bounded ? "bounded" : "unbounded");
        test::TempDir dir;
        host::Settings s = test::host_settings_in(dir);
        s.trace_file = dir / "trace.jsonl";
        host::HostOptions options;
        options.journals = mode;
        options.journal_capacity = bound;
        platform::TypeRegistry registry;
        std::size_t heard = 0;
        {
            auto created = host::Host::create(s, registry, options);
            ASSERT_TRUE(created) << created.error();
            host::Host& h = **created;
            const int listener = h.events().add_listener([&](const host::HostEvent&) { ++heard; });
            for (int i = 0; i < written; ++i) {
                platform::log_message("line " + std::to_string(i));
                // Not initialised: every load fails on the next frame.
                platform::services().ads().load_interstitial();
                h.runtime().frame();
            }
            h.events().remove_listener(listener);

            const std::size_t expected = bounded ? bound : written;
            EXPECT_LE(h.log().lines().size(), expected);
            EXPECT_GE(h.log().lines().size(), expected - expected / 32);
            EXPECT_LE(h.events().all().size(), expected);
            EXPECT_LE(h.ads().delivered().size(), expected);
            EXPECT_GE(h.ads().delivered().size(), expected - expected / 32);
            EXPECT_EQ(h.events().count("ad-load"), h.events().all().size());
            // The queries see what is kept: the newest, and the oldest only when everything is kept.
            EXPECT_TRUE(h.log().contains("line " + std::to_string(written - 1)));
            EXPECT_EQ(h.log().contains("line 0"), !bounded);
            EXPECT_EQ(h.log().lines().back().text, "line " + std::to_string(written - 1));
        }
        EXPECT_EQ(heard, std::size_t{written});
        std::istringstream trace(test::read_file(dir / "trace.jsonl"));
        std::size_t trace_lines = 0;
        for (std::string line; std::getline(trace, line);)
            ++trace_lines;
        EXPECT_EQ(trace_lines, std::size_t{2 * written}) << "a log line and an ad-load event each time";
    }
}

} // namespace
