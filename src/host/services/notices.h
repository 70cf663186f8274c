// The short notices the app shows over its screens ("Link copied to the
// clipboard"): their text and how long each stays, on the app's clock, the
// same for every front.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class Notices {
public:
    static constexpr const char* link_copied_text = "Link copied to the clipboard";
    static constexpr std::int64_t shown_us = 2'500'000;

    // When a notice starts: the app's clock as it reads now.
    void set_time_source(std::function<std::int64_t()> now_us) { m_now_us = std::move(now_us); }

    // Where a notice's text comes from: the app's text table in the display
    // language of the moment the notice starts. Without one, English.
    void set_text_source(std::function<std::string(std::string_view key)> text) { m_text_of = std::move(text); }

    // A shared link went to the clipboard.
    void link_copied();

    // The notice shown at this runtime time, or null.
    const std::string* shown_at(std::int64_t now_us) const;
    // When the notice shown at this time goes, for the frame that clears it.
    std::optional<std::int64_t> ends_after(std::int64_t now_us) const;

private:
    std::function<std::int64_t()> m_now_us;
    std::function<std::string(std::string_view)> m_text_of;
    std::string m_text;
    std::int64_t m_until_us = 0;
};

} // namespace host
