// Feeds arbitrary texts to the `play` script parser: a script is taken or
// refused with "FILE:LINE: what", never a crash, and every command it takes
// reads back the same from its own source text.
#include "cli/script.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool same(const cli::ScriptCommand& a, const cli::ScriptCommand& b)
{
    return a.kind == b.kind && a.source == b.source && a.seconds == b.seconds && a.count == b.count &&
           a.dy == b.dy && a.x == b.x && a.y == b.y && a.path == b.path && a.text == b.text && a.event == b.event &&
           a.has_value == b.has_value && a.ad == b.ad && a.root == b.root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    cli::Script script;
    std::string error;
    if (!cli::parse_script(text, "fuzz.play", script, error)) {
        if (error.rfind("fuzz.play:", 0) != 0)
            std::abort();
        return 0;
    }
    int previous_line = 0;
    for (const auto& command : script.commands) {
        if (command.line <= previous_line || command.source.empty())
            std::abort();
        previous_line = command.line;
        cli::ScriptCommand again;
        bool is_command = false;
        std::string why;
        if (!cli::parse_script_line(command.source, again, is_command, why) || !is_command || !same(command, again))
            std::abort();
    }
    return 0;
}
