// The selection buttons: what each sets, what a first run resets, and that
// skin picks accumulate armed flags.
#include "catalog/select_mod.h"
#include "skins/save_skin.h"
#include "support/app_statics.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tarnowick::Ads::SaveSkin;
using Tarnowick::Ads::SelectMod;

// The picker sits on a panel that starts hidden, so its first run can be
// watched happening when the panel appears.
constexpr const char* kScene = R"({
  "name": "main",
  "children": [
    {"name": "picker", "shown": false,
     "components": [{"type": "Tarnowick::Ads::SelectMod"}],
     "children": [
       {"name": "m1", "button": {"calls": [{"path": "main/picker", "type": "Tarnowick::Ads::SelectMod", "op": "mod1"}]}},
       {"name": "m2", "button": {"calls": [{"path": "main/picker", "type": "Tarnowick::Ads::SelectMod", "op": "mod2"}]}},
       {"name": "m3", "button": {"calls": [{"path": "main/picker", "type": "Tarnowick::Ads::SelectMod", "op": "mod3"}]}},
       {"name": "m4", "button": {"calls": [{"path": "main/picker", "type": "Tarnowick::Ads::SelectMod", "op": "mod4"}]}},
       {"name": "s1", "button": {"calls": [{"path": "main/picker", "type": "Tarnowick::Ads::SelectMod", "op": "skin1"}]}},
       {"name": "s2", "button": {"calls": [{"path": "main/picker", "type": "Tarnowick::Ads::SelectMod", "op": "skin2"}]}},
       {"name": "s3", "button": {"calls": [{"path": "main/picker", "type": "Tarnowick::Ads::SelectMod", "op": "skin3"}]}},
       {"name": "s4", "button": {"calls": [{"path": "main/picker", "type": "Tarnowick::Ads::SelectMod", "op": "skin4"}]}}
     ]}
  ]
})";

// Joins the four static skin flags into one string, a digit where a flag is set and a dash where
// it is not, so one comparison covers them all: flags 1 and 3 alone give "1-3-".
std::string flags()
{
    return std::string(SaveSkin::isSkin1 ? "1" : "-") + (SaveSkin::isSkin2 ? "2" : "-") +
           (SaveSkin::isSkin3 ? "3" : "-") + (SaveSkin::isSkin4 ? "4" : "-");
}

class Selection : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.load(kScene)) << host.log_text(); }
    // The frame after the node is shown gives the picker its first run, so MOD is already 1 when
    // this returns.
    void show_picker()
    {
        host.runtime().find_node("main/picker")->set_shown(true);
        host.frames(1);
    }
    // Declared before the host, so it is constructed first and outlives it.
    AppStatics statics;
    TestHost host;
};

} // namespace

TEST_F(Selection, ModIsZeroUntilAPickerFirstRunsAndOneAfter)
{
    // Frames pass while the picker is still hidden, so a first run that did not wait for the panel
    // would show up as MOD 1 here.
    host.frames(2);
    EXPECT_EQ(SelectMod::MOD, 0);
    show_picker();
    EXPECT_EQ(SelectMod::MOD, 1);
}

TEST_F(Selection, EachButtonSetsItsNumberAndSkinButtonsArmTheirFlag)
{
    show_picker();
    struct Case {
        const char* button;
        int mod;
        int skin;
        const char* flags;
    };
    // Applied in sequence: skins accumulate, MOD and SKIN follow the last press.
    const Case cases[] = {
        {"m2", 2, 0, "----"}, {"m3", 3, 0, "----"}, {"m4", 4, 0, "----"}, {"m1", 1, 0, "----"},
        {"s3", 1, 3, "--3-"}, {"s1", 1, 1, "1-3-"}, {"s4", 1, 4, "1-34"}, {"s2", 1, 2, "1234"},
    };
    // The rows share one fixture with no reset between them, so their order matters. "m1" comes
    // last of the mod buttons, which is why the skin rows expect MOD 1, and "s1" after "s3" gives
    // "1-3-" because the earlier flag stays set.
    for (const auto& c : cases) {
        host.click(std::string("main/picker/") + c.button);
        EXPECT_EQ(SelectMod::MOD, c.mod) << c.button;
        EXPECT_EQ(SelectMod::SKIN, c.skin) << c.button;
        EXPECT_EQ(flags(), c.flags) << c.button;
    }
}

TEST_F(Selection, LoadingThePickerAgainResetsModButKeepsSkinAndFlags)
{
    show_picker();
    host.click("main/picker/m3");
    host.click("main/picker/s3");
    // A second load within the same fixture replaces the scene but not the statics, so what
    // follows shows which values survive a scene change.
    ASSERT_TRUE(host.load(kScene)) << host.log_text();
    show_picker();
    // The new picker's first run writes 1 over the 3 left by "m3", and leaves SKIN and the flags
    // as "s3" set them.
    EXPECT_EQ(SelectMod::MOD, 1);
    EXPECT_EQ(SelectMod::SKIN, 3);
    EXPECT_EQ(flags(), "--3-");
}
