/*
 * Holds one notice as a text and an end time, so a later one replaces it.
 */
#include "host/services/notices.h"

namespace host {

void Notices::link_copied()
{
    m_text = m_text_of ? m_text_of("link_copied") : std::string(link_copied_text);
    m_until_us = (m_now_us ? m_now_us() : 0) + shown_us;
}

const std::string* Notices::shown_at(std::int64_t now_us) const
{
    // The end itself is excluded: started at 0, gone at 2'500'000.
    return !m_text.empty() && now_us < m_until_us ? &m_text : nullptr;
}

std::optional<std::int64_t> Notices::ends_after(std::int64_t now_us) const
{
    if (!shown_at(now_us))
        return std::nullopt;
    return m_until_us;
}

} // namespace host
