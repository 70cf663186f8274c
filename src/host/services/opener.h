// Opens URLs and files for the app. `system` hands them to the desktop's
// opener (xdg-open, started with an argument vector, never through a shell);
// `record` only records. Both record the host event (open-url, open-content).
// An opener that fails (nothing on the desktop opens that address or file) is
// one line, from the frame after it ended. The browser build has its own
// implementation (web/browser_opener.cpp).
#pragma once

#include "host/common/frame_source.h"
#include "host/services/host_events.h"
#include "host/services/settings.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Opener final : public FrameSource {
public:
    Opener(OpenerMode mode, HostEvents& events) : m_mode(mode), m_events(events) {}
    ~Opener() override;
    Opener(const Opener&) = delete;
    Opener& operator=(const Opener&) = delete;

    void open_url(std::string_view url);
    void open_content(std::string_view path);

    OpenerMode mode() const { return m_mode; }
    void set_mode(OpenerMode mode) { m_mode = mode; }
    // Programs started in `system` mode (argument vectors), in order.
    const std::vector<std::vector<std::string>>& launched() const { return m_launched; }
    // The store page's web address template (--store-page): the browser
    // opens it for a market:// link, which the desktop hands over as it is.
    void set_store_page(std::string page) { m_store_page = std::move(page); }
    // The program `system` mode starts; tests may point it elsewhere.
    void set_program(std::string program) { m_program = std::move(program); }

    // --- FrameSource: an opener started is watched for a while, and its
    // failure said once it ended.
    void deliver(std::int64_t now_us) override;
    FrameNeed next_need() const override;

private:
    // An opener started and not yet ended, with what it was given.
    struct Started {
        int pid = 0;
        std::string argument;
        std::chrono::steady_clock::time_point at;
    };

    void launch(std::string_view argument);

    OpenerMode m_mode;
    HostEvents& m_events;
    std::string m_program = "xdg-open";
    std::string m_store_page;
    std::vector<std::vector<std::string>> m_launched;
    std::vector<Started> m_watched;
    std::int64_t m_now_us = 0;
};

} // namespace host
