// The app's registration as the program makes it at start: every folder's
// types go in side by side, and a type that comes a second time is refused
// by name rather than silently dropped.
#include "app_types/app_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(AppTypes, EveryFolderRegistersOnceAndASecondRegistrationIsRefusedByName)
{
    platform::TypeRegistry registry;
    const auto first = app_types::register_all_types(registry);
    ASSERT_TRUE(first.ok()) << first.error();
    const std::size_t registered = registry.all().size();

    const auto again = app_types::register_all_types(registry);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "the type Tarnowick::Ads::Controller is registered twice");
    EXPECT_EQ(registry.all().size(), registered);
}

TEST(AppTypes, TheProcessRegistryHoldsEveryTypeOfEveryFolder)
{
    const auto& types = app_types::app_type_registry();
    ASSERT_TRUE(types.ok()) << types.error();
    std::set<std::string> names;
    for (const auto* type : types->all())
        names.insert(type->name);
    // One type of each folder's list, so a list the composition root forgets is seen.
    for (const char* name : {"Tarnowick::Ads::Controller", "Splash", "Tarnowick::Ads::ISController",
                             "Tarnowick::Ads::SelectMod", "LoadFile", "Tarnowick::Ads::SaveSkin", "Share"})
        EXPECT_TRUE(names.contains(name)) << name;
}
