// The skin export: arming skins 1 to 4 behind a rewarded video and the order
// they are served in, skins 5 and 6 in the interstitial alternation, what
// reaches the gallery, the sample pack, and the saved-to-gallery notice.
#include "ads/is_controller.h"
#include "app/controller.h"
#include "catalog/quorbelinth.h"
#include "skins/save_skin.h"
#include "support/app_statics.h"
#include "support/controllers_scene.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using Tarnowick::Ads::Controller;
using Tarnowick::Ads::ISController;
using Tarnowick::Ads::SaveSkin;

// The main scene's controllers with a button per skin-export operation.
std::string scene()
{
    // Collects the buttons as JSON text. Each piece starts with a comma, so it has to be placed
    // after an earlier element of a list.
    std::string buttons;
    auto button = [&](const std::string& name, const std::string& op) {
        // A click on the button runs the operation named by op on the SaveSkin component of the
        // node main/skins. The tests reach the buttons as main/skins/ followed by the name given
        // here.
        buttons += R"(,{"name": ")" + name +
                   R"(", "button": {"calls": [{"path": "main/skins", "type": "Tarnowick::Ads::SaveSkin", "op": ")" +
                   op + R"("}]}})";
    };
    for (int n = 1; n <= 6; ++n)
        button("save" + std::to_string(n), "SaveSkinToGallery" + std::to_string(n));
    button("pack", "Save");
    button("notice", "Toast");
    return test::controllers_scene(buttons);
}

// A file that cannot be opened reads as an empty string, so comparing it with expected contents
// fails without a separate check that it exists. Binary mode keeps the line-end bytes of a picture
// unchanged on every platform.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The eight-byte PNG signature and a body that differs for each n, so that comparing bytes shows
// which skin was saved, not just that some picture was.
std::string picture_bytes(int n)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + "skin " + std::to_string(n) + std::string(64, static_cast<char>(n));
}

std::string skin_name(int n) { return quorbelinth::get("Skin" + std::to_string(n)); }

// A case that starts with no skin armed, whatever the start-up or the case
// before did.
void disarm() { SaveSkin::isSkin1 = SaveSkin::isSkin2 = SaveSkin::isSkin3 = SaveSkin::isSkin4 = false; }

// Gives each test a fresh host with the scene loaded, the start-up's ad requests over and no skin
// armed. A test can call make_host again to start over with another language or for its next case.
class SkinExport : public ::testing::Test {
protected:
    void SetUp() override { make_host(platform::SystemLanguage::english); }
    void TearDown() override { host.reset(); }

    // The order matters: the old host goes before the app's statics are reset, the assets are in
    // place before the scene loads, and disarming comes last, so that nothing done during the
    // start-up leaves a skin armed.
    void make_host(platform::SystemLanguage language)
    {
        host.reset();
        statics.start_over();
        TestHostOptions options;
        options.language = language;
        host = std::make_unique<TestHost>(options);
        // Skins 5 and 6 share the asset name ".png", so the picture written last, that of skin 6,
        // is the one that stays.
        for (int n = 1; n <= 6; ++n)
            host->put_asset(skin_name(n), picture_bytes(n));
        // A failed ASSERT leaves only this function; the test that called it goes on.
        ASSERT_TRUE(host->load(scene())) << host->log_text();
        // Past the start-up's ad requests, so a video and an interstitial are ready.
        host->run(9.0);
        disarm();
    }

    // Waiting ends the fetches themselves; the frame after it gives the app a turn to act on what
    // they brought.
    void finish_fetches()
    {
        ASSERT_TRUE(host->host().fetch().wait_idle());
        host->frames(1);
    }

    std::string gallery_file(int n) const { return host->gallery_dir() + "/Skins Minecraft/" + skin_name(n); }
    // The component is looked up at each call and not checked for null, so the scene must be
    // loaded. Do not keep the reference across make_host, which destroys the host it belongs to.
    Controller& controller() { return *host->runtime().find_component<Controller>("main"); }
    SaveSkin& skins() { return *host->runtime().find_component<SaveSkin>("main/skins"); }
    bool toast_shown() { return host->runtime().find_node("main/skins/toast")->shown_self(); }
    std::string toast_text() { return host->runtime().find_node("main/skins/toast")->label()->text(); }

    // First: it outlives the host.
    AppStatics statics;
    std::unique_ptr<TestHost> host;
};

// Covers the whole path of a paid skin: the click arms it and asks for a video, and the picture
// reaches the gallery only once that video has closed.
TEST_F(SkinExport, EachPaidSaveButtonArmsItsSkinAsksForAVideoAndShowsTheNotice)
{
    bool* flags[] = {&SaveSkin::isSkin1, &SaveSkin::isSkin2, &SaveSkin::isSkin3, &SaveSkin::isSkin4};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("skin " + std::to_string(n));
        disarm();
        // Hidden again each time, so that a notice left from the skin before cannot pass for this
        // one's.
        host->runtime().find_node("main/skins/toast")->set_shown(false);
        const auto shows = host->events().count("ad-show", "rewarded");
        const auto saves = host->events().count("gallery-save");
        host->click("main/skins/save" + std::to_string(n));
        // All four flags are checked, so a button that also armed another skin would fail.
        for (int m = 1; m <= 4; ++m)
            EXPECT_EQ(*flags[m - 1], m == n) << "isSkin" << m;
        EXPECT_EQ(host->events().count("ad-show", "rewarded"), shows + 1);
        EXPECT_TRUE(toast_shown());
        EXPECT_EQ(toast_text(), "Saved to Gallery");
        // Nothing is saved before a video closes.
        EXPECT_EQ(host->events().count("gallery-save"), saves);
        ASSERT_TRUE(host->host().ads().close());
        host->frames(2);
        finish_fetches();
        EXPECT_EQ(host->events().count("gallery-save", "Skins Minecraft/" + skin_name(n)), 1u);
    }
}

// Several skins can be armed at once, but one video pays for one of them. Skin 3 is pressed first
// and skin 1 is still served first: the number decides, not the order of the clicks.
TEST_F(SkinExport, AClosedVideoSavesTheLowestArmedSkinAndKeepsTheOthersArmed)
{
    host->click("main/skins/save3");
    host->click("main/skins/save1");
    // The video is finished here and closed early further down; both save a skin.
    ASSERT_TRUE(host->host().ads().finish());
    host->frames(2);
    finish_fetches();

    EXPECT_EQ(read_file(gallery_file(1)), picture_bytes(1));
    EXPECT_FALSE(std::filesystem::exists(gallery_file(3)));
    EXPECT_FALSE(SaveSkin::isSkin1);
    EXPECT_TRUE(SaveSkin::isSkin3);

    // The next closed video serves skin 3.
    host->run(0.5);
    // The video is asked for directly, without a save button, so no flag is set again: skin 3 can
    // only come from the arming left over from its first click.
    host->runtime().find_component<ISController>("main")->ShowRewarded();
    host->frames(1);
    ASSERT_TRUE(host->host().ads().close());
    host->frames(2);
    finish_fetches();
    EXPECT_EQ(read_file(gallery_file(3)), picture_bytes(3));
    EXPECT_FALSE(SaveSkin::isSkin3);
}

// Both buttons share the controller's ads flag. A press that finds it true shows an interstitial
// and leaves it false; a press that finds it false shows none and leaves it true. Starting from
// true, presses 1 and 3 show one; starting from false, presses 2 and 4 do.
TEST_F(SkinExport, SkinsFiveAndSixTakeTurnsInTheInterstitialAlternation)
{
    struct Case {
        bool ads_before;
        bool interstitial[4];
    };
    for (const Case& c : {Case{true, {true, false, true, false}}, Case{false, {false, true, false, true}}}) {
        SCOPED_TRACE(c.ads_before ? "ads true before" : "ads false before");
        // A new host for each case also starts a new event log, which the count of exactly four
        // saves below relies on.
        make_host(platform::SystemLanguage::english);
        controller().ads = c.ads_before;
        const char* presses[] = {"main/skins/save5", "main/skins/save6", "main/skins/save5", "main/skins/save6"};
        for (int i = 0; i < 4; ++i) {
            const auto before = host->events().count("ad-show", "interstitial");
            host->click(presses[i]);
            EXPECT_EQ(host->events().count("ad-show", "interstitial"), before + (c.interstitial[i] ? 1 : 0))
                << "press " << i + 1;
            EXPECT_EQ(controller().ads, c.interstitial[i] ? false : true) << "press " << i + 1;
        }
        finish_fetches();
        // Four saves of the asset ".png", each under the name ".png".
        EXPECT_EQ(host->events().count("gallery-save", "Skins Minecraft/.png"), 4u) << host->events().text();
        // The four saves share one path, so a single file is left at the end.
        EXPECT_EQ(read_file(host->gallery_dir() + "/Skins Minecraft/.png"), picture_bytes(6));
    }
}

// Starts the save directly, without a button or a video, so the log lines counted are those of the
// save alone.
TEST_F(SkinExport, SavingSkinTwoLogsWhetherThePictureWasFound)
{
    struct Case {
        bool asset_present;
        const char* extra_line;
    };
    for (const Case& c : {Case{true, "SKIN DOWNLOAD"}, Case{false, "SKIN NOT DOWNLOAD"}}) {
        SCOPED_TRACE(c.extra_line);
        make_host(platform::SystemLanguage::english);
        if (!c.asset_present)
            std::filesystem::remove(host->asset_dir() + "/" + skin_name(2));
        const auto lines_before = host->lines().size();
        skins().start(skins().save2());
        finish_fetches();

        const auto lines = host->lines();
        // A picture that is found adds one line. A missing one adds two: first a line naming the
        // asset, then the closing "SKIN NOT DOWNLOAD".
        ASSERT_EQ(lines.size(), lines_before + (c.asset_present ? 1 : 2)) << host->log_text();
        EXPECT_EQ(lines.back().text, c.extra_line);
        EXPECT_EQ(lines.back().level, platform::LogLevel::message);
        EXPECT_EQ(host->events().has("gallery-save", "Skins Minecraft/" + skin_name(2)), c.asset_present);
        EXPECT_EQ(std::filesystem::exists(gallery_file(2)), c.asset_present);
        if (!c.asset_present) {
            EXPECT_EQ(lines[lines.size() - 2].level, platform::LogLevel::message);
            EXPECT_NE(lines[lines.size() - 2].text.find(skin_name(2)), std::string::npos);
        }
        // Whether the picture was found or not, the save must leave no fetch alive.
        EXPECT_EQ(host->host().fetch().counters().live, 0u);
    }
}

TEST_F(SkinExport, SaveWritesTheSamplePackEachTimeAndOpensNothing)
{
    const std::string copy = host->data_dir() + "/furn.mcpack";
    host->put_asset("furn.mcpack", "first pack");
    host->click("main/skins/pack");
    finish_fetches();
    EXPECT_EQ(read_file(copy), "first pack");

    // The second pack is shorter than the first on purpose of the check: overwriting without
    // truncating would leave "secondpack".
    host->put_asset("furn.mcpack", "second");
    host->click("main/skins/pack");
    finish_fetches();
    EXPECT_EQ(read_file(copy), "second");
    EXPECT_FALSE(host->events().has("open-content"));
    EXPECT_TRUE(host->host().java().calls_of("OpenContent").empty());
}

TEST_F(SkinExport, TheNoticeShowsAtOnceForTwoSecondsInTheDeviceLanguage)
{
    make_host(platform::SystemLanguage::portuguese);
    const double start = host->runtime().now_seconds();
    host->click("main/skins/save2");
    EXPECT_TRUE(toast_shown());
    EXPECT_EQ(toast_text(), "Salvo na Galeria");
    // 1.95 seconds is just short of the two, and the 0.06 after it brings the total to 2.01, just
    // past them. Time moves in whole frames, hence the tolerance at the end.
    host->run(1.95);
    EXPECT_TRUE(toast_shown());
    host->run(0.06);
    EXPECT_FALSE(toast_shown());
    EXPECT_NEAR(host->runtime().now_seconds() - start, 2.0, 0.05);
}

// Each press runs its own two seconds, and a later one does not extend an earlier one. The first
// ends at 2.0 and hides the label, though the second, begun at 1.0, would run until 3.0.
TEST_F(SkinExport, ASecondNoticeOnTheSameLabelVanishesWhenTheFirstEnds)
{
    host->click("main/skins/notice");
    host->run(1.0);
    host->click("main/skins/notice");
    EXPECT_TRUE(toast_shown());
    host->run(1.02); // the first notice's two seconds are over
    EXPECT_FALSE(toast_shown());
    host->run(1.0); // the second ends and hides it again
    EXPECT_FALSE(toast_shown());
}

TEST_F(SkinExport, AGalleryRefusalIsLoggedAsAWarningNamingTheFile)
{
    // A gallery folder that cannot be created: a file stands in its way.
    const std::string blocker = host->gallery_dir() + "/blocker";
    // The unnamed stream closes at the end of this statement, so the file is on disk before the
    // gallery is pointed below it.
    std::ofstream(blocker) << "x";
    host->host().gallery().set_folder(blocker + "/gallery");

    skins().start(skins().save1());
    finish_fetches();

    const std::string prefix = "gallery refused " + skin_name(1) + ": ";
    bool warned = false;
    // The line has to start with the prefix and go on after it, so a warning that names the file
    // but gives no reason does not count.
    for (const auto& line : host->lines())
        warned |= line.level == platform::LogLevel::warning && line.text.rfind(prefix, 0) == 0 &&
                  line.text.size() > prefix.size();
    EXPECT_TRUE(warned) << host->log_text();
    EXPECT_EQ(host->host().fetch().counters().live, 0u);
}

} // namespace
