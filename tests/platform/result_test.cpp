// ADDON_TRY as an expression: the value of a success, or the error returned
// from a function of another result type; and the error of a success, which
// no caller may read.
#include "platform/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using platform::Result;
using platform::Status;

Result<std::unique_ptr<std::string>> word(bool ok)
{
    if (!ok)
        return platform::error("no word");
    return std::make_unique<std::string>("word");
}

Status check(bool ok) { return ok ? Status() : platform::error("check failed"); }

// A value moved out of the first step (move-only), then a Status step.
Result<std::size_t> length_of_word(bool word_ok, bool check_ok)
{
    auto text = ADDON_TRY(word(word_ok));
    ADDON_TRY(check(check_ok));
    return text->size();
}

TEST(Result, TryYieldsTheValueOrReturnsTheFirstError)
{
    struct Case {
        bool word_ok, check_ok;
        const char* error; // nullptr: a success, of length 4
    };
    for (const auto& c : {Case{true, true, nullptr}, Case{false, true, "no word"}, Case{true, false, "check failed"},
                          Case{false, false, "no word"}}) {
        SCOPED_TRACE(std::to_string(c.word_ok) + std::to_string(c.check_ok));
        const auto result = length_of_word(c.word_ok, c.check_ok);
        if (!c.error) {
            ASSERT_TRUE(result) << result.error();
            EXPECT_EQ(*result, 4u);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), c.error);
        }
    }
}

TEST(Result, TheErrorOfASuccessCannotBeRead)
{
    const Status done;
    EXPECT_THROW((void)done.error(), std::logic_error);
    EXPECT_THROW((void)Status().take_error(), std::logic_error);
}

} // namespace
