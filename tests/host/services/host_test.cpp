/*
 * Creates real hosts over a temporary folder and checks what they do to the process-wide platform.
 * A host installs its services and log hub when it is created and puts back what was there when it
 * is destroyed, so some tests use inner scopes to end one at a chosen point. Running frames moves
 * virtual time on and delivers finished fetches and ad events. Settings a host cannot serve come
 * back as an error in the result, not as an exception.
 */
#include "host/host.h"

#include "support/host_settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::host_settings_in;

// Expects one JSON document per line; a line that is not valid JSON makes parse throw and so fails
// the test.
std::vector<nlohmann::json> read_trace(const std::string& path)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(test::read_file(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(Host, IsTheInstalledPlatformAndLogWhileItLives)
{
    test::TempDir dir;
    platform::TypeRegistry registry;
    {
        auto created = host::Host::create(host_settings_in(dir), registry);
        ASSERT_TRUE(created) << created.error();
        // The first star opens the result, the second the owning pointer inside it; created keeps
        // the host alive until the end of the block.
        host::Host& h = **created;
        EXPECT_EQ(&platform::services(), &h.platform());
        EXPECT_EQ(platform::log_sink(), &h.log_hub());
        EXPECT_EQ(platform::services().app().asset_folder(), dir / "assets");
        h.runtime().run_frames(3);
        platform::log_warning("three frames in");
        // Exactly one line also shows that creating the host and running its frames logged
        // nothing.
        ASSERT_EQ(h.log().lines().size(), 1u);
        EXPECT_EQ(h.log().lines()[0].level, platform::LogLevel::warning);
        // Frames advance the clock by a sixtieth of a second: 3 / 60 s is 50,000 microseconds.
        EXPECT_EQ(h.log().lines()[0].t_us, 50'000);
    }
    EXPECT_THROW(platform::services(), std::logic_error);
    EXPECT_EQ(platform::log_sink(), nullptr);
}

TEST(Host, ASecondHostHandsThePlatformBackToTheFirstWhenItEnds)
{
    test::TempDir dir;
    platform::TypeRegistry registry;
    auto outer = host::Host::create(host_settings_in(dir), registry);
    ASSERT_TRUE(outer) << outer.error();
    {
        auto inner = host::Host::create(host_settings_in(dir), registry);
        ASSERT_TRUE(inner) << inner.error();
        EXPECT_EQ(&platform::services(), &(*inner)->platform());
    }
    EXPECT_EQ(&platform::services(), &(*outer)->platform());
    EXPECT_EQ(platform::log_sink(), &(*outer)->log_hub());
}

TEST(Host, TheTraceHoldsLogLinesAndHostEventsWithVirtualTime)
{
    test::TempDir dir;
    platform::TypeRegistry registry;
    auto settings = host_settings_in(dir);
    settings.trace_file = dir / "trace.jsonl";
    {
        auto created = host::Host::create(settings, registry);
        ASSERT_TRUE(created) << created.error();
        host::Host& h = **created;
        ASSERT_TRUE(h.runtime().load_scene_text(R"({"name": "main"})", "main.json", 4));
        // 30 frames at a sixtieth of a second each put the later lines at t = 0.5, while the scene
        // loaded before them stands at 0.0.
        h.runtime().run_frames(30);
        platform::log_message("  blanks kept  ");
        platform::services().files().write_all(dir / "data/x.bin", test::to_bytes("x"));
        platform::services().ads().init("7f3ce9a41", {platform::AdUnit::banner});
        platform::services().quit();
    }
    // Read only after the block has ended the host, so nothing more is being written to the trace.
    auto lines = read_trace(dir / "trace.jsonl");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], (nlohmann::json{{"t", 0.0}, {"kind", "host"}, {"event", "scene-loaded"}, {"value", "4"}}));
    EXPECT_EQ(lines[1],
              (nlohmann::json{{"t", 0.5}, {"kind", "log"}, {"level", "message"}, {"text", "  blanks kept  "}}));
    EXPECT_EQ(lines[2]["event"], "file-written");
    EXPECT_EQ(lines[2]["value"], dir / "data/x.bin");
    EXPECT_EQ(lines[3]["event"], "ad-init");
    EXPECT_EQ(lines[3]["value"], "7f3ce9a41");
    EXPECT_EQ(lines[4]["event"], "quit");
}

TEST(Host, FetchesAndAdEventsAreDeliveredByTheFrameLoop)
{
    test::TempDir dir;
    platform::TypeRegistry registry;
    auto created = host::Host::create(host_settings_in(dir), registry);
    ASSERT_TRUE(created) << created.error();
    host::Host& h = **created;
    test::write_file(dir / "assets/a b.png", "png");
    auto& services = platform::services();
    auto fetch = services.fetcher().create_get(services.files().join(services.app().asset_folder(), "a b.png"));
    fetch->start();
    // The fetch has finished its work here, but its completion is held back until a frame runs, so
    // is_done is still false.
    ASSERT_TRUE(h.fetch().wait_idle());
    EXPECT_FALSE(fetch->is_done());
    services.ads().init("k", {platform::AdUnit::interstitial});
    services.ads().load_interstitial();
    EXPECT_FALSE(services.ads().is_interstitial_ready());
    // This single frame hands over both the fetch and the loaded advertisement.
    h.runtime().frame();
    EXPECT_TRUE(fetch->is_done());
    EXPECT_EQ(fetch->body().size(), 3u);
    EXPECT_TRUE(services.ads().is_interstitial_ready());

    services.quit();
    EXPECT_TRUE(h.runtime().quit_requested());
}

// A gallery and a data store of a front's own: they note what reached them.
struct NotingGallery final : platform::Gallery {
    platform::Status save_image(std::span<const std::byte>, std::string_view album, std::string_view name) override
    {
        saved.push_back(std::string(album) + "/" + std::string(name));
        return {};
    }
    std::vector<std::string> saved;
};

struct NotingStore final : platform::Files {
    // The odd separator marks a path as built by this store: f and n give f|n, where the folder
    // store would put a slash.
    std::string join(std::string_view folder, std::string_view name) const override
    {
        return std::string(folder) + "|" + std::string(name);
    }
    bool exists(std::string_view) const override { return true; }
    void write_all(std::string_view path, std::span<const std::byte>) override { written.emplace_back(path); }
    std::vector<std::string> written;
};

TEST(Host, TheServicesAFrontChoosesTakeThePlaceOfTheFoldersUntilTakenBack)
{
    test::TempDir dir;
    platform::TypeRegistry registry;
    auto created = host::Host::create(host_settings_in(dir), registry);
    ASSERT_TRUE(created) << created.error();
    host::Host& h = **created;
    auto gallery = std::make_unique<NotingGallery>();
    auto store = std::make_unique<NotingStore>();
    // The host owns both objects once they are moved in, so these plain pointers are read only
    // while the choice stands, before the nullptr calls below.
    auto* chosen_gallery = gallery.get();
    auto* chosen_store = store.get();
    h.use_gallery(std::move(gallery));
    h.use_data_store(std::move(store));
    auto& services = platform::services();
    const std::byte picture[1] = {std::byte{7}};
    ASSERT_TRUE(services.gallery().save_image(picture, "album", "a.png"));
    services.files().write_all(services.files().join("f", "n"), picture);
    EXPECT_EQ(chosen_gallery->saved, std::vector<std::string>{"album/a.png"});
    EXPECT_EQ(chosen_store->written, std::vector<std::string>{"f|n"});
    EXPECT_FALSE(std::filesystem::exists(dir / "gallery/album/a.png"));

    // A null choice brings back the host's own service. The services reference taken earlier still
    // serves, because gallery() and files() are asked again for each call.
    h.use_gallery(nullptr);
    h.use_data_store(nullptr);
    ASSERT_TRUE(services.gallery().save_image(picture, "album", "b.png"));
    EXPECT_TRUE(std::filesystem::exists(h.settings().gallery_dir + "/album/b.png")) << "the folder gallery again";
    const std::string back = services.files().join(h.settings().data_dir, "n");
    services.files().write_all(back, picture);
    EXPECT_TRUE(h.events().has("file-written", back)) << "the file store again";
}

TEST(Host, RefusesSettingsItCannotServe)
{
    test::TempDir dir;
    platform::TypeRegistry registry;
    auto bad_ads = host_settings_in(dir);
    bad_ads.ads_profile = "loud";
    auto refused = host::Host::create(bad_ads, registry);
    ASSERT_FALSE(refused);
    // rfind with position 0 can match only at the start, so this is a starts-with check that
    // leaves the rest of the message open.
    EXPECT_EQ(refused.error().rfind("--ads loud: unknown ads profile", 0), 0u) << refused.error();
    auto bad_trace = host_settings_in(dir);
    // The parent folders do not exist, and the trace file is opened without creating them.
    bad_trace.trace_file = dir / "no/such/folder/trace.jsonl";
    refused = host::Host::create(bad_trace, registry);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "cannot write the trace file " + bad_trace.trace_file + ": No such file or directory");
    // A refused host must leave no platform installed behind it.
    EXPECT_THROW(platform::services(), std::logic_error);
}

} // namespace
