/*
 * Builds a running app and ties its parts together, then takes them apart again. create() settles
 * the ads profile and the trace file, which can fail, before a Host exists; the constructor then
 * makes the services, the platform that refers to them and, after those, the runtime. Only when
 * these are linked does the Host install itself and read the scenes folder. The runtime's clock
 * serves the log, the events, the notices and the ads, and the fetches, ads and opener are its
 * frame sources.
 */
#include "host/host.h"

#include <filesystem>

namespace host {

namespace {

// The step counts only in virtual time; a real-time clock is made without it.
Clock make_clock(TimeMode mode, FrameStep step)
{
    return mode == TimeMode::real_time ? Clock::real_time() : Clock::virtual_time(step);
}

} // namespace

platform::Result<std::unique_ptr<Host>> Host::create(Settings settings, const platform::TypeRegistry& registry,
                                                     HostOptions options)
{
    const auto& profile = settings.ads_profile.profile();
    if (!profile)
        return platform::error("--ads " + settings.ads_profile.text() + ": " + profile.error());
    // Copied out here because `settings`, which it was read from, is moved into the Host below.
    AdProfile parsed = *profile;
    std::unique_ptr<TraceWriter> trace;
    if (!settings.trace_file.empty()) {
        trace = ADDON_TRY(TraceWriter::open(settings.trace_file));
    }
    // Not make_unique: the constructor is private, so every Host is checked here.
    return std::unique_ptr<Host>(new Host(std::move(settings), registry, options, std::move(parsed), std::move(trace)));
}

// `settings` is moved from before the body runs, so the body reads m_settings instead.
Host::Host(Settings settings, const platform::TypeRegistry& registry, HostOptions options, AdProfile profile,
           std::unique_ptr<TraceWriter> trace)
    : m_settings(std::move(settings)), m_trace(std::move(trace))
{
    m_hub.attach(&m_memory_log);
    if (options.console == ConsoleOutput::on) {
        m_console = std::make_unique<ConsoleLog>();
        m_hub.attach(m_console.get());
    }
    if (m_trace) {
        m_hub.attach(m_trace.get());
        // The listener writes through m_trace, so it exists only with a trace and is removed in
        // the destructor.
        m_trace_listener = m_events.add_listener([this](const HostEvent& e) { m_trace->write_host(e); });
    }

    m_app = std::make_unique<AppSettings>(m_settings);
    m_files = std::make_unique<FileStore>(m_events);
    FetchOptions fetch_options;
    fetch_options.asset_folder = m_settings.assets_dir;
    fetch_options.max_download = m_settings.max_download;
    fetch_options.stall_limit = m_settings.fetch_stall;
    fetch_options.time_limit = m_settings.fetch_timeout;
    m_fetch = std::make_unique<FetchService>(std::move(fetch_options));
    m_gallery = std::make_unique<FolderGallery>(m_settings.gallery_dir, m_events);
    m_opener = std::make_unique<Opener>(m_settings.opener_for(options.run), m_events);
    m_opener->set_store_page(m_settings.store_page);
    m_java = std::make_unique<JavaEmulator>(*m_opener, m_events, *m_files);
    m_ads = std::make_unique<AdNetworkSim>(std::move(profile), m_events);
    // Waits until m_ads exists, since its journal is one of the three being bounded.
    if (options.journals == JournalMode::bounded) {
        m_memory_log.set_capacity(options.journal_capacity);
        m_events.set_capacity(options.journal_capacity);
        m_ads->set_journal_capacity(options.journal_capacity);
    }
    m_platform = std::make_unique<HostPlatform>(
        HostServices{*m_app, *m_files, *m_fetch, *m_gallery, *m_java, *m_ads, *m_opener, m_events});

    m_runtime = std::make_unique<Runtime>(registry, make_clock(options.time, m_settings.dt));
    m_platform->set_link(m_runtime.get());
    // The runtime already exists here, so the null test matters at teardown: reset() empties
    // m_runtime before destroying what it held, and the sources answer 0 from then on.
    auto now = [this] { return m_runtime ? m_runtime->now_us() : 0; };
    m_hub.set_time_source(now);
    m_events.set_time_source(now);
    // A notice starts at the clock's reading, as the share that set it came.
    m_notices.set_time_source([this] { return m_runtime ? m_runtime->clock().current_us() : 0; });
    m_ads->set_time_source(now);
    // Completed fetches first, then ad network events, then openers that failed.
    m_runtime->add_frame_source(m_fetch.get());
    m_runtime->add_frame_source(m_ads.get());
    m_runtime->add_frame_source(m_opener.get());
    m_runtime->on_scene_loaded([this](int index) { m_events.record("scene-loaded", std::to_string(index)); });
    m_runtime->use_texts(&m_texts);
    m_notices.set_text_source([this](std::string_view key) { return text(key, Notices::link_copied_text); });

    // Both earlier installations are kept and put back by the destructor, so Hosts alive together
    // must be destroyed in the reverse order of their making.
    m_previous_sink = platform::log_sink();
    platform::set_log_sink(&m_hub);
    m_previous_services = platform::installed_services();
    platform::set_services(m_platform.get());

    // Read after the sink is installed, so that errors in these files reach this Host's log. With
    // an error code passed, exists() does not throw, and a path that cannot be checked counts as
    // absent.
    if (!m_settings.scenes_dir.empty()) {
        std::error_code ec;
        auto list = std::filesystem::path(m_settings.scenes_dir) / "scenes.json";
        // A broken list leaves the host without scenes: the verbs say so
        // with the status they exit with, and check names the error.
        if (std::filesystem::exists(list, ec))
            m_scene_list = m_runtime->load_scene_list(list.string());
        // Without its texts a scene that names one does not load, and says why.
        const auto texts = std::filesystem::path(m_settings.scenes_dir) / TextTable::file_name;
        // m_texts was handed out above by address, so filling it now is enough. A refused file
        // leaves it empty, because load() replaces the table only after every key has passed;
        // text() then falls back to the English given.
        if (std::filesystem::exists(texts, ec)) {
            auto read = SceneLoader::read_file(texts.string());
            if (!read)
                platform::log_error("cannot read the text table " + texts.string() + ": " + read.error());
            else if (auto loaded = m_texts.load(*read, texts.string()); !loaded)
                platform::log_error("the text table is broken: " + loaded.error());
        }
    }
}

Host::~Host()
{
    // The scene goes first, while the services and the log it may still use
    // are installed.
    m_runtime.reset();
    // The platform outlives the runtime until the members are destroyed, so its pointer to the
    // runtime is cleared.
    m_platform->set_link(nullptr);
    platform::set_services(m_previous_services);
    platform::set_log_sink(m_previous_sink);
    // 0 means no listener was added, as when there is no trace file.
    if (m_trace_listener)
        m_events.remove_listener(m_trace_listener);
}

// Relies on the scene list the constructor read from the scenes folder.
platform::Status Host::load_first_scene() { return m_runtime->load_scene(m_settings.first_scene); }

void Host::use_share(std::unique_ptr<platform::Share> share)
{
    m_share = std::move(share);
    m_java->set_share(m_share.get());
}

void Host::use_data_store(std::unique_ptr<platform::Files> store)
{
    m_data_store = std::move(store);
    // The folder store is kept even while another store is in use, so null can return to it at
    // once.
    m_platform->set_files(m_data_store ? *m_data_store : static_cast<platform::Files&>(*m_files));
}

void Host::use_gallery(std::unique_ptr<platform::Gallery> gallery)
{
    m_chosen_gallery = std::move(gallery);
    m_platform->set_gallery(m_chosen_gallery ? *m_chosen_gallery : static_cast<platform::Gallery&>(*m_gallery));
}

BackKeyTaker Host::press_back()
{
    // While an ad shows, the runtime is not told of the press at all, so it cannot reach the app
    // after the ad closes.
    if (m_ads->showing() != ShowingAd::none)
        return BackKeyTaker::fullscreen_ad;
    m_runtime->press_back();
    return BackKeyTaker::app;
}

// Makes the same ad test as press_back(), so the two agree on who gets the key.
bool Host::back_key_taken() const { return m_ads->showing() != ShowingAd::none || m_runtime->back_key_heard(); }

} // namespace host
