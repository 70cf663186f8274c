// The platform the app sees, put together from the host's services; scene
// loads, quitting and input go to the runtime through a RuntimeLink.
#pragma once

#include "host/common/runtime_link.h"
#include "host/services/ad_network_sim.h"
#include "host/services/fetch_service.h"
#include "host/services/file_store.h"
#include "host/services/folder_gallery.h"
#include "host/services/host_events.h"
#include "host/services/java_emulator.h"
#include "host/services/opener.h"
#include "host/services/settings.h"
#include "platform/services.h"

namespace host {

struct HostServices {
    AppSettings& app;
    platform::Files& files;
    FetchService& fetch;
    platform::Gallery& gallery;
    JavaEmulator& java;
    AdNetworkSim& ads;
    Opener& opener;
    HostEvents& events;
};

class HostPlatform final : public platform::Services {
public:
    explicit HostPlatform(HostServices services, RuntimeLink* link = nullptr) : m_services(services), m_link(link) {}
    void set_link(RuntimeLink* link) { m_link = link; }
    // The data store and the gallery the composition root chose.
    void set_files(platform::Files& files) { m_files = &files; }
    void set_gallery(platform::Gallery& gallery) { m_gallery = &gallery; }

    platform::AppInfo& app() override { return m_services.app; }
    platform::Files& files() override { return *m_files; }
    platform::Fetcher& fetcher() override { return m_services.fetch; }
    platform::Gallery& gallery() override { return *m_gallery; }
    platform::JavaBridge& java() override { return m_services.java; }
    platform::AdNetwork& ads() override { return m_services.ads; }
    // Nothing down when no runtime is linked.
    platform::Input& input() override;

    void open_url(std::string_view url) override { m_services.opener.open_url(url); }
    // Records quit; the runtime stops after this frame.
    void quit() override;
    // The runtime loads it at the end of this frame (scene-loaded N is
    // recorded when it has loaded).
    void load_scene(int index) override;
    std::optional<platform::Color> parse_html_color(std::string_view text) override;

private:
    HostServices m_services;
    platform::Files* m_files = &m_services.files;
    platform::Gallery* m_gallery = &m_services.gallery;
    RuntimeLink* m_link;
};

} // namespace host
