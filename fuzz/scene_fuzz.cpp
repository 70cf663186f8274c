// Feeds arbitrary scene files, naming the app's real component types, to the
// runtime: a file is loaded or refused with one message, and a loaded scene
// runs a few frames with every failure contained.
#include "app/all_types.h"
#include "host/runtime/runtime.h"
#include "platform/log.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class CountingLog : public platform::LogSink {
public:
    void write(platform::LogLevel, std::string_view) override { ++lines; }
    int lines = 0;
};

const platform::TypeRegistry& app_registry()
{
    static const platform::TypeRegistry registry = [] {
        platform::TypeRegistry r;
        register_all_types(r);
        return r;
    }();
    return registry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CountingLog log;
    platform::set_log_sink(&log);
    {
        host::Runtime runtime(app_registry(), host::Clock::virtual_time({1, 60}));
        const std::string text(reinterpret_cast<const char*>(data), size);
        const bool loaded = runtime.load_scene_text(text, "fuzz.json");
        if (!loaded && log.lines != 1)
            std::abort(); // a refusal is exactly one line
        if (loaded)
            runtime.run_frames(3);
    }
    platform::set_log_sink(nullptr);
    return 0;
}
