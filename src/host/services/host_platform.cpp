/*
 * Routes input, quitting and scene loads to the runtime link; without one, quit is still recorded
 * but a scene load is dropped.
 */
#include "host/services/host_platform.h"

#include "host/common/html_color.h"

namespace host {
namespace {

class NoInput final : public platform::Input {
public:
    bool back_key_down() const override { return false; }
    bool pointer_down() const override { return false; }
};

} // namespace

platform::Input& HostPlatform::input()
{
    static NoInput none;
    return m_link ? m_link->input() : none;
}

void HostPlatform::quit()
{
    m_services.events.record("quit");
    if (m_link)
        m_link->request_quit();
}

void HostPlatform::load_scene(int index)
{
    if (m_link)
        m_link->request_scene(index);
}

std::optional<platform::Color> HostPlatform::parse_html_color(std::string_view text)
{
    // The qualifier is needed: without it the name would find this method, which would call
    // itself.
    return host::parse_html_color(text);
}

} // namespace host
