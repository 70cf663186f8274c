// Registering component types by name: a name taken twice is refused, naming
// the type, and the first registration is the one scenes keep reaching.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace {

struct First : platform::Component {};
struct Second : platform::Component {};

} // namespace

TEST(TypeRegistryAdd, ASecondTypeUnderATakenNameIsRefusedByNameAndTheFirstStays)
{
    platform::TypeRegistry registry;
    ASSERT_TRUE(registry.add(platform::TypeBuilder<First>("Tarnowick::Ads::Controller").build()).ok());
    ASSERT_TRUE(registry.add(platform::TypeBuilder<Second>("Tarnowick::Ads::SaveSkin").build()).ok());

    const auto again = registry.add(platform::TypeBuilder<Second>("Tarnowick::Ads::Controller").build());
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "the type Tarnowick::Ads::Controller is registered twice");

    EXPECT_EQ(registry.all().size(), 2u);
    const platform::TypeInfo* kept = registry.find("Tarnowick::Ads::Controller");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->type, std::type_index(typeid(First)));
}
