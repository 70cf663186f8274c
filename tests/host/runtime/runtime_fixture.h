// A bare runtime with a few probe components, for testing the runtime's own
// mechanisms without the app's services.
#pragma once

#include "host/runtime/runtime.h"
#include "platform/log.h"
#include "platform/registry.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace runtime_test {

struct LoggedLine {
    platform::LogLevel level;
    std::string text;
};

// Takes the place of the current log sink for as long as it lives and then puts the earlier one
// back. Nested captures therefore have to end in the reverse order of their start, or a dead sink
// would be put back.
class CaptureLog : public platform::LogSink {
public:
    CaptureLog() : m_previous(platform::log_sink()) { platform::set_log_sink(this); }
    ~CaptureLog() override { platform::set_log_sink(m_previous); }
    void write(platform::LogLevel level, std::string_view text) override
    {
        // The text is copied, since the view need not stay valid after the call.
        lines.push_back({level, std::string(text)});
    }
    std::size_t errors() const
    {
        std::size_t n = 0;
        for (const auto& l : lines)
            n += l.level == platform::LogLevel::error;
        return n;
    }
    std::vector<LoggedLine> lines;

private:
    platform::LogSink* m_previous;
};

// Records its moments into a shared journal as "name:moment".
class Probe : public platform::Component {
public:
    // Shared by all probes, so it shows the order of moments across components as well as within
    // one.
    static std::vector<std::string> journal;
    // Raised and lowered by locals inside test routines; back at zero, every such routine's frame
    // has been destroyed.
    static int locals_alive;

    std::string tag = "probe";
    platform::Ref<platform::UiNode> target;
    platform::Ref<platform::UiLabel> label;
    platform::RefList<platform::UiImage> images;
    int count = 0;
    double speed = 0;
    bool flag = false;

    void on_create() override { journal.push_back(tag + ":create"); }
    void on_first_run() override { journal.push_back(tag + ":first_run"); }
    void on_show() override { journal.push_back(tag + ":show"); }
    void on_frame() override { journal.push_back(tag + ":frame"); }
    void on_destroy() override { journal.push_back(tag + ":destroy"); }
    void on_pause(bool paused) override { journal.push_back(tag + (paused ? ":pause" : ":resume")); }

    void Hide(const platform::Ref<platform::UiNode>& node) { node->set_shown(false); }
    void Show(const platform::Ref<platform::UiNode>& node) { node->set_shown(true); }
    void SetCount(int n) { count = n; }
    // Follows target without a check on purpose: on a probe whose scene sets no target, this is
    // the call that fails.
    void UseTarget() { target->set_shown(!target->shown_self()); }
    void Touch() { journal.push_back(tag + ":touch"); }

    static platform::TypeInfo type_info();
};

// Turns a refused registration into an exception, so a wrong type description stops the test at
// once and not later at a scene load.
inline void register_probe(platform::TypeRegistry& registry)
{
    if (auto added = registry.add(Probe::type_info()); !added)
        throw std::logic_error(added.error());
}

} // namespace runtime_test
