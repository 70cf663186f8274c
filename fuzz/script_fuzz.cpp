// Feeds arbitrary texts to the `play` script parser: a script is taken or
// refused with "FILE:LINE: what", never a crash, and every command it takes
// reads back the same from its own source text.
#include "cli/script.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = cli::parse_script(text, "fuzz.play");
    if (!script) {
        if (script.error().rfind("fuzz.play:", 0) != 0)
            std::abort();
        return 0;
    }
    int previous_line = 0;
    for (const auto& command : script->commands) {
        if (command.line <= previous_line || command.source.empty())
            std::abort();
        previous_line = command.line;
        // Read alone, a line knows no line number.
        auto again = cli::parse_script_line(command.source);
        if (!again || !*again || (*again)->source != command.source || (*again)->what != command.what)
            std::abort();
    }
    return 0;
}
