// Escaping text from outside for a console line, the way the trace's JSON does.
#include "platform/console_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

TEST(ConsoleText, EveryC0ControlIsWrittenAsTheTraceWritesIt)
{
    for (int c = 0; c < 0x20; ++c) {
        const std::string text = std::string("a") + static_cast<char>(c) + "b";
        const std::string traced = nlohmann::json(text).dump();
        EXPECT_EQ(platform::escape_control(text), traced.substr(1, traced.size() - 2)) << c;
    }
}

TEST(ConsoleText, EscapesDeleteAndC1AndKeepsEverythingElse)
{
    const struct {
        std::string text, printed;
    } cases[] = {
        {"ok     forged\nok     line", "ok     forged\\nok     line"},
        {"\x1b[2J", "\\u001b[2J"},
        {"a\x7f", "a\\u007f"},
        {"csi \xc2\x9b"
         "31m",
         "csi \\u009b31m"},
        // Backslashes, quotes, letters beyond ASCII and stray bytes stay as they are.
        {"pack\\..\\win.txt \"q\" \xc3\xa9 \xc2\xa0 \xff", "pack\\..\\win.txt \"q\" \xc3\xa9 \xc2\xa0 \xff"},
        {"ends in \xc2", "ends in \xc2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::escape_control(c.text), c.printed) << c.text;
}

} // namespace
