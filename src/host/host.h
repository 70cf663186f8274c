// One running app: the settings, the log (memory, and console or trace when
// asked), the host events, every service, the platform they make up and the
// runtime. While a Host lives it is the installed platform and log sink.
#pragma once

#include "host/common/text_table.h"
#include "host/runtime/runtime.h"
#include "host/services/ad_network_sim.h"
#include "host/services/fetch_service.h"
#include "host/services/file_store.h"
#include "host/services/folder_gallery.h"
#include "host/services/host_events.h"
#include "host/services/host_platform.h"
#include "host/services/java_emulator.h"
#include "host/services/log_sinks.h"
#include "host/services/notices.h"
#include "host/services/opener.h"
#include "host/services/settings.h"
#include "host/services/trace_writer.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/result.h"
#include "platform/services.h"
#include "platform/share.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace host {

enum class TimeMode { virtual_time, real_time };
enum class ConsoleOutput { off, on };

// Where a press of the back key went.
enum class BackKeyTaker { app, fullscreen_ad };

// What the in-memory log, the host events and the ad network's record of
// delivered events keep: everything (scripts and tests read them back), or
// the most recent entries only (the window, where nothing reads them and a
// session may run for days). A trace file gets every line either way.
enum class JournalMode { unbounded, bounded };

struct HostOptions {
    TimeMode time = TimeMode::virtual_time;
    // Human-readable log lines on standard output.
    ConsoleOutput console = ConsoleOutput::off;
    JournalMode journals = JournalMode::unbounded;
    // Entries each journal keeps when bounded.
    std::size_t journal_capacity = 4096;
    // Decides the opener when the settings name none.
    RunKind run = RunKind::headless;

    // A person's session at the window: real time, the log on the console,
    // bounded journals, the desktop's opener.
    static HostOptions window()
    {
        HostOptions o;
        o.run = RunKind::window;
        o.time = TimeMode::real_time;
        o.console = ConsoleOutput::on;
        o.journals = JournalMode::bounded;
        return o;
    }
};

class Host {
public:
    // The running app, or why the settings cannot be served (an ads profile
    // that does not parse, a trace file that cannot be opened). A Host stays
    // where it was made: it is the installed platform, and the runtime and
    // services point into it.
    static platform::Result<std::unique_ptr<Host>> create(Settings settings, const platform::TypeRegistry& registry,
                                                          HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Runtime& runtime() { return *m_runtime; }
    HostPlatform& platform() { return *m_platform; }
    FetchService& fetch() { return *m_fetch; }
    AdNetworkSim& ads() { return *m_ads; }
    JavaEmulator& java() { return *m_java; }
    FolderGallery& gallery() { return *m_gallery; }
    FileStore& files() { return *m_files; }
    Opener& opener() { return *m_opener; }
    AppSettings& app() { return *m_app; }
    HostEvents& events() { return m_events; }
    Notices& notices() { return m_notices; }
    // The app's own texts (settings().scenes_dir's texts.json, empty without
    // one), and one of them in the display language of this moment; the
    // English given where the table has no such key (no scenes folder).
    const TextTable& texts() const { return m_texts; }
    std::string text(std::string_view key, std::string_view english) const
    {
        return m_texts.has(key) ? m_texts.text(key, display_language_now()) : std::string(english);
    }
    MemoryLog& log() { return m_memory_log; }
    LogHub& log_hub() { return m_hub; }
    TraceWriter* trace() { return m_trace.get(); }
    const Settings& settings() const { return m_settings; }

    // Whether the scene list of settings().scenes_dir was read (its error was
    // logged as well); fine when the folder has no scenes.json to read.
    const platform::Status& scene_list_status() const { return m_scene_list; }

    // Loads settings().first_scene from the scene list (a failure is logged too).
    platform::Status load_first_scene();

    // The back key as a phone routes it; the window and `play` both press it
    // here, so they cannot differ. While a full-screen ad is up the ad owns
    // the key and the app's components never see it (the simulated ad
    // ignores it and plays on); otherwise it goes down for the app in the
    // next frame.
    BackKeyTaker press_back();
    // Whether a press of the back key now would be taken: by the full-screen
    // ad, or by a component of the screen shown (one asked about the key in
    // the last frame). Where nothing takes it, a front may let the back go
    // on outside the app.
    bool back_key_taken() const;

    // The front's own services, chosen by its composition root before its
    // first frame: the share sheet (none by default: a share is only
    // recorded), and a data store or gallery in place of the folders (null
    // goes back to them). Each is told of the Host's events and notices by
    // whoever makes it.
    void use_share(std::unique_ptr<platform::Share> share);
    void use_data_store(std::unique_ptr<platform::Files> store);
    void use_gallery(std::unique_ptr<platform::Gallery> gallery);

private:
    Host(Settings settings, const platform::TypeRegistry& registry, HostOptions options, AdProfile profile,
         std::unique_ptr<TraceWriter> trace);

    Settings m_settings;
    LogHub m_hub;
    MemoryLog m_memory_log;
    std::unique_ptr<ConsoleLog> m_console;
    std::unique_ptr<TraceWriter> m_trace;
    HostEvents m_events;
    TextTable m_texts;
    Notices m_notices;
    int m_trace_listener = 0;
    std::unique_ptr<AppSettings> m_app;
    std::unique_ptr<FileStore> m_files;
    std::unique_ptr<FetchService> m_fetch;
    std::unique_ptr<FolderGallery> m_gallery;
    std::unique_ptr<Opener> m_opener;
    std::unique_ptr<platform::Share> m_share;
    std::unique_ptr<platform::Files> m_data_store;
    std::unique_ptr<platform::Gallery> m_chosen_gallery;
    std::unique_ptr<JavaEmulator> m_java;
    std::unique_ptr<AdNetworkSim> m_ads;
    std::unique_ptr<HostPlatform> m_platform;
    // Last: goes first, while the services its scene may still call exist.
    std::unique_ptr<Runtime> m_runtime;
    platform::Services* m_previous_services = nullptr;
    platform::LogSink* m_previous_sink = nullptr;
    platform::Status m_scene_list;
};

} // namespace host
