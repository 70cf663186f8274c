// The guard of the app's process-wide values: it knows every static of the
// app's classes, starts a test from the process-start values and leaves
// behind what it found.
#include "support/app_statics.h"

#include "app/controller.h"
#include "app/splash1.h"
#include "catalog/select_mod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "Class::field" of every static data member declared in the headers of the
// logic folders; constants (const, constexpr) hold no state and are left out.
std::vector<std::string> statics_in_headers()
{
    // A head line may not hold a semicolon, so a forward declaration such as "class Foo;" does not
    // become the owner.
    static const std::regex class_head(R"(^\s*(?:class|struct)\s+(\w+)[^;]*$)");
    // Group 1 is the type and group 2 the name: "static int MOD = 0;" gives "int" and "MOD".
    // Parentheses are barred from the type, which leaves out functions; the declaration must fit
    // on one line.
    static const std::regex member(R"(^\s*static\s+(?:inline\s+)?([^();=]+?)[\s*&]+(\w+)\s*(?:=[^;]*|\{[^;]*\})?;)");
    static const std::regex constant(R"(\b(?:const|constexpr)\b)");
    std::vector<std::string> found;
    // A new logic folder has to be added here before its statics are checked.
    for (const char* folder : {"app", "catalog", "install", "skins", "ads", "social"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(ADDON_SOURCE_DIR) / "src" / folder)) {
            if (entry.path().extension() != ".h")
                continue;
            std::ifstream in(entry.path());
            // Kept per file, so a class name does not carry over into the next header; within a
            // file the latest class head owns the members that follow.
            std::string line, owner;
            std::smatch m;
            while (std::getline(in, line)) {
                if (std::regex_search(line, m, class_head))
                    owner = m[1];
                else if (std::regex_search(line, m, member) && !std::regex_search(m[1].str(), constant))
                    found.push_back(owner + "::" + m[2].str());
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(AppStatics, KnowsEveryStaticOfTheAppsClasses)
{
    const auto declared = statics_in_headers();
    ASSERT_FALSE(declared.empty()) << "no header read under " << ADDON_SOURCE_DIR;
    auto known = AppStatics::names();
    // set_difference needs both lists in the same order; declared is already sorted.
    std::sort(known.begin(), known.end());
    std::vector<std::string> unknown, gone;
    std::set_difference(declared.begin(), declared.end(), known.begin(), known.end(), std::back_inserter(unknown));
    std::set_difference(known.begin(), known.end(), declared.begin(), declared.end(), std::back_inserter(gone));
    auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const auto& n : names)
            text += " " + n;
        return text;
    };
    EXPECT_TRUE(unknown.empty()) << "statics missing from their folder's table in its types.cpp:" << joined(unknown);
    EXPECT_TRUE(gone.empty()) << "listed but declared nowhere:" << joined(gone);
}

TEST(AppStatics, StartsFromTheProcessStartValuesAndRestoresWhatItFound)
{
    using Tarnowick::Ads::Controller;
    using Tarnowick::Ads::SelectMod;
    // Held for the whole test, so that the values changed below do not reach later tests.
    const AppStatics outer;
    ASSERT_FALSE(Controller::isDown);
    ASSERT_EQ(SelectMod::MOD, 0);
    ASSERT_EQ(Splash1::SceneNumber1, 1);

    // Values unlike the process-start ones, so that a restore can be told from a reset.
    Controller::isDown = true;
    SelectMod::MOD = 3;
    Splash1::SceneNumber1 = 2;
    {
        AppStatics inner;
        EXPECT_FALSE(Controller::isDown);
        EXPECT_EQ(SelectMod::MOD, 0);
        EXPECT_EQ(Splash1::SceneNumber1, 1);
        SelectMod::MOD = 4;
        Controller::isDown = true;
        inner.start_over();
        EXPECT_EQ(SelectMod::MOD, 0);
        EXPECT_FALSE(Controller::isDown);
        // Changed once more after start_over, so that the 3 found below can only come from what
        // inner saved when it was made.
        SelectMod::MOD = 4;
    }
    EXPECT_TRUE(Controller::isDown);
    EXPECT_EQ(SelectMod::MOD, 3);
    EXPECT_EQ(Splash1::SceneNumber1, 2);
}

} // namespace
