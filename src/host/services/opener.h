// Opens URLs and files for the app. `system` hands them to the desktop's
// opener (xdg-open, started with an argument vector, never through a shell);
// `record` only records. Both record the host event (open-url, open-content).
// The browser build has its own implementation (web/browser_opener.cpp).
#pragma once

#include "host/services/host_events.h"
#include "host/services/settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace host {

class Opener {
public:
    Opener(OpenerMode mode, HostEvents& events) : m_mode(mode), m_events(events) {}

    void open_url(std::string_view url);
    void open_content(std::string_view path);

    OpenerMode mode() const { return m_mode; }
    void set_mode(OpenerMode mode) { m_mode = mode; }
    // Programs started in `system` mode (argument vectors), in order.
    const std::vector<std::vector<std::string>>& launched() const { return m_launched; }
    // The program `system` mode starts; tests may point it elsewhere.
    void set_program(std::string program) { m_program = std::move(program); }

private:
    void launch(std::string_view argument);

    OpenerMode m_mode;
    HostEvents& m_events;
    std::string m_program = "xdg-open";
    std::vector<std::vector<std::string>> m_launched;
};

} // namespace host
