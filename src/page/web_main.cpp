// The app in a phone's browser: the composition root of the page. It takes
// the settings from the page (the browser's language, the rest from the
// address's query, mirroring the command's flags), builds the host with the
// browser's services, runs a frame on an animation frame of the page when the
// app needs one (as the window paces its frames; on virtual time, every
// animation frame), and draws the display list on the canvas. Quitting goes back to
// the first scene, as reopening the app would.
#include "app_types/app_types.h"
#include "command_line/command_line.h"
#include "host/host.h"
#include "host/runtime/node.h"
#include "host/services/web/browser_data_store.h"
#include "host/services/web/browser_gallery.h"
#include "host/services/web/browser_share.h"
#include "host/services/web/page_codes.h"
#include "page/canvas_painter.h"
#include "page/web_play.h"
#include "platform/log.h"
#include "view/display_list.h"
#include "view/frame_pacing.h"
#include "view/layout.h"
#include "view/pointer_input.h"
#include "view/semantic_mirror.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace page {
namespace {

namespace page_codes = host::web::page_codes;

// Where the page keeps its folders in the program's file system: scenes as
// page.js fetched them and the private data on IndexedDB. The gallery is the
// browser's downloads and has no folder.
constexpr const char* scenes_folder = "/scenes";
constexpr const char* data_folder = "/data/files";

// The flags the address may set: how the app behaves, never where it reads
// or writes (folders, the trace) nor whom it talks to (keys, addresses).
constexpr std::array<std::string_view, 7> page_flags = {"language", "platform", "ads",         "dt",
                                                        "scene",    "opener",   "max-download"};

EM_JS(char*, addon_page_settings, (), {
    const text = Module.addonPage.settingsText();
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(char*, addon_browser_language, (), {
    const text = navigator.language || "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(int, addon_target_width, (), { return Module.addonPage.width(); });
EM_JS(int, addon_target_height, (), { return Module.addonPage.height(); });
EM_JS(void, addon_listen, (), { Module.addonPage.listen(); });
// The page says the app could not start (again, after it quit) in the
// display language; the reason is the program's own line.
EM_JS(void, addon_fail, (int again, const char* why), { Module.addonPage.failToStart(again, UTF8ToString(why)); });
EM_JS(void, addon_set_lang, (const char* code), { document.documentElement.lang = UTF8ToString(code); });
EM_JS(void, addon_mirror_changed, (), { Module.addonPage.mirrorChanged(); });

std::string take_js_text(char* text)
{
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

struct PageSettings {
    host::Settings settings;
    // Query keys that are not taken, for the log and the page's state.
    std::vector<std::string> ignored;
    // Why each page flag's value that is not taken was refused, for the log.
    std::vector<std::string> refused;
    // Virtual time on the frame step the address gave; real time otherwise.
    host::TimeMode time = host::TimeMode::real_time;
};

// The line for an address setting whose value is not taken.
std::string refused_text(const std::string& key, const std::string& value, const std::string& why)
{
    return "the page address setting \"" + key + "=" + value + "\" is not taken: " + why;
}

platform::Result<PageSettings> read_page_settings()
{
    std::vector<std::string> args = {"--assets", "assets", "--scenes", scenes_folder, "--data", data_folder};
    PageSettings page;
    std::istringstream lines(take_js_text(addon_page_settings()));
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        const std::string key = line.substr(0, tab), value = tab == std::string::npos ? "" : line.substr(tab + 1);
        if (std::find(page_flags.begin(), page_flags.end(), key) == page_flags.end()) {
            page.ignored.push_back(key);
            continue;
        }
        // A bad value is the command's refusal of that flag alone: the page
        // starts without it, as it does without a key it does not know.
        std::vector<std::string> tried = args;
        tried.push_back("--" + key + "=" + value);
        if (auto parsed = command_line::parse_settings(tried, command_line::DefaultDirs{}, command_line::Environment{});
            !parsed) {
            page.ignored.push_back(key);
            page.refused.push_back(refused_text(key, value, parsed.error()));
            continue;
        }
        if (key == "dt")
            page.time = host::TimeMode::virtual_time;
        args = std::move(tried);
    }
    command_line::Environment env;
    env.lang = take_js_text(addon_browser_language());
    page.settings = ADDON_TRY(command_line::parse_settings(args, command_line::DefaultDirs{}, env)).settings;
    return page;
}

// "a, b and c": the page's flags, for the warning on the others.
std::string page_flags_text()
{
    std::string out;
    for (std::size_t i = 0; i < page_flags.size(); ++i)
        out += std::string(i == 0 ? "" : i + 1 == page_flags.size() ? " and " : ", ") + std::string(page_flags[i]);
    return out;
}

// One run of the app: made at start and again after it quits.
struct Session {
    std::unique_ptr<host::Host> host;
    std::unique_ptr<view::PointerInput> input;
};

class WebApp {
public:
    explicit WebApp(PageSettings page) : m_page(std::move(page)) {}

    platform::Status start()
    {
        std::error_code ec;
        std::filesystem::create_directories(data_folder, ec);
        if (ec)
            return platform::error("cannot make the data folder " + std::string(data_folder) + ": " + ec.message());
        ADDON_TRY(open_session());
        for (const auto& why : m_page.refused)
            platform::log_warning(why);
        for (const auto& key : m_page.ignored)
            if (std::find(page_flags.begin(), page_flags.end(), key) == page_flags.end())
                platform::log_warning("the page address setting \"" + key + "\" is not taken; only " +
                                      page_flags_text() + " are");
        return {};
    }

    void frame()
    {
        if (m_hidden || !m_session.host)
            return;
        const double frame_start = emscripten_get_now();
        // The page speaks the app's display language, asked as often as the texts are.
        if (const std::string lang(display_language_code(host::display_language_now())); lang != m_lang) {
            m_lang = lang;
            addon_set_lang(m_lang.c_str());
        }
        auto& runtime = m_session.host->runtime();
        runtime.frame();
        ++m_frames;
        if (runtime.quit_requested()) {
            // The page cannot close itself: the app starts again, as it
            // would when opened anew after quitting.
            m_session = {};
            if (auto reopened = open_session(); !reopened) {
                addon_fail(1, reopened.error().c_str());
                return;
            }
        }
        view::DisplayExtras extras;
        extras.pressed_button = m_session.input->pressed_button();
        if (const auto* notice = m_session.host->notices().shown_at(m_session.host->runtime().now_us()))
            extras.notice = *notice;
        refresh_mirror(extras.notice);
        if (m_focus >= 0 && static_cast<std::size_t>(m_focus) < m_mirror.items.size())
            extras.focus_ring = m_mirror.items[static_cast<std::size_t>(m_focus)].rect;
        m_painter.paint(*m_session.host, extras);
        m_input = false;
        // Logic, layout and the canvas calls of this frame, for the browser benchmark.
        m_frame_ms = emscripten_get_now() - frame_start;
        m_frame_ms_total += m_frame_ms;
    }

    void pointer(int kind, float x, float y)
    {
        if (!m_session.input)
            return;
        // The canvas's own pixels: page.js gives the point in them.
        const auto viewport = view::Viewport::fit(addon_target_width(), addon_target_height());
        const float cx = viewport.to_canvas_x(x), cy = viewport.to_canvas_y(y);
        auto& input = *m_session.input;
        switch (static_cast<page_codes::Pointer>(kind)) {
        case page_codes::Pointer::down: input.pointer_down(cx, cy); break;
        case page_codes::Pointer::move: input.pointer_move(cx, cy); break;
        case page_codes::Pointer::up: input.pointer_up(cx, cy); break;
        default: input.cancel(); break;
        }
        m_input = true;
    }

    void back()
    {
        if (m_session.host)
            m_session.host->press_back();
        m_input = true;
    }

    // Activating the page's element for a mirror item: a finger's tap at the
    // middle of what it names, through the same hit test, so nothing is
    // reached that a finger could not reach.
    void tap_mirror(int index)
    {
        if (!m_session.input || index < 0 || static_cast<std::size_t>(index) >= m_mirror.items.size())
            return;
        const auto& item = m_mirror.items[static_cast<std::size_t>(index)];
        if (item.role != view::MirrorRole::button)
            return;
        m_session.input->tap(item.rect.x + item.rect.w / 2, item.rect.y + item.rect.h / 2);
        m_input = true;
    }

    // The page's element that has the focus; -1: none. The canvas draws its ring.
    void focus_mirror(int index)
    {
        m_focus = index;
        m_input = true;
    }

    // The mirror for the page's elements: where each item is in the canvas's
    // device pixels, in the order the page lays them out.
    std::string mirror_json()
    {
        nlohmann::json out;
        out["revision"] = m_mirror_revision;
        out["lang"] = m_lang;
        out["rtl"] = m_mirror.right_to_left;
        const auto viewport = view::Viewport::fit(addon_target_width(), addon_target_height());
        out["viewport"] = {viewport.scale, viewport.offset_x, viewport.offset_y};
        out["inFront"] = m_mirror.in_front == view::InFront::prompt         ? "prompt"
                         : m_mirror.in_front == view::InFront::interstitial ? "interstitial"
                         : m_mirror.in_front == view::InFront::rewarded     ? "rewarded"
                                                                            : "";
        out["promptPath"] = m_mirror.prompt_path;
        out["notice"] = m_notice;
        auto items = nlohmann::json::array();
        for (const auto& item : m_mirror.items)
            items.push_back({{"role", item.role == view::MirrorRole::title    ? "title"
                                      : item.role == view::MirrorRole::button ? "button"
                                                                              : "text"},
                             {"name", item.name},
                             {"rect", {item.rect.x, item.rect.y, item.rect.w, item.rect.h}},
                             {"path", item.path}});
        out["items"] = std::move(items);
        auto order = nlohmann::json::array();
        for (const auto* item : m_mirror.focus_order())
            order.push_back(item - m_mirror.items.data());
        out["order"] = std::move(order);
        return out.dump();
    }

    bool back_taken() const { return m_session.host && m_session.host->back_key_taken(); }

    // How long the page may wait before the next frame; none: until input,
    // a picture, a new size or the page shown again. As the window's rule;
    // virtual time moves only by frames, so there a frame runs on each of
    // the page's animation frames.
    std::optional<std::int64_t> sleep_before_frame()
    {
        if (!m_session.host || m_hidden)
            return std::nullopt;
        auto& runtime = m_session.host->runtime();
        if (m_page.time == host::TimeMode::virtual_time)
            return 0;
        return view::sleep_before_frame(
            {runtime.clock().current_us(), runtime.now_us(), view::frame_need(*m_session.host), m_input});
    }

    // Something the program does not see came in (a picture loaded, the
    // canvas resized): the next frame may draw it.
    void touched() { m_input = true; }

    void set_visible(bool visible)
    {
        if (!m_session.host || visible == !m_hidden)
            return;
        m_hidden = !visible;
        if (m_hidden)
            m_session.input->cancel();
        m_session.host->runtime().set_paused(m_hidden);
        m_input = true;
    }

    std::string state()
    {
        nlohmann::json out;
        host::Host* host = m_session.host.get();
        out["scene"] = host ? host->runtime().scene_index() : -1;
        // The app's clock, in seconds of its session.
        out["time"] = host ? host->runtime().now_seconds() : 0.0;
        out["frames"] = m_frames;
        // Sessions started: 1, and one more each time the app quit.
        out["runs"] = m_runs;
        out["drawn"] = m_painter.frames_drawn();
        // The page's work of the last frame and of all frames, in milliseconds.
        out["frameMs"] = m_frame_ms;
        out["frameMsTotal"] = m_frame_ms_total;
        out["language"] = std::string(platform::language_code(m_page.settings.language));
        out["ads"] = m_page.settings.ads_profile.text();
        out["virtualTime"] = m_page.time == host::TimeMode::virtual_time;
        out["ignored"] = m_page.ignored;
        // The notice over the app now ("Link copied to the clipboard"), or "".
        const std::string* notice = host ? host->notices().shown_at(host->runtime().now_us()) : nullptr;
        out["notice"] = notice ? *notice : std::string();
        // The full-screen ad over the app: "interstitial", "rewarded" or "".
        const auto ad = host ? host->ads().showing() : host::ShowingAd::none;
        out["ad"] = ad == host::ShowingAd::interstitial ? "interstitial"
                    : ad == host::ShowingAd::rewarded   ? "rewarded"
                                                        : "";
        auto shown = nlohmann::json::array();
        auto buttons = nlohmann::json::object();
        auto texts = nlohmann::json::object();
        if (host)
            if (const auto* scene = host->runtime().scene())
                collect_shown(scene->root(), shown, buttons, texts);
        out["shown"] = std::move(shown);
        out["buttons"] = std::move(buttons);
        // What each shown label reads, by its node's path.
        out["texts"] = std::move(texts);
        return out.dump();
    }

private:
    std::string m_lang;

    // The mirror is made again only when what it is made from changed; the
    // page is told then, not every frame.
    void refresh_mirror(const std::string& notice)
    {
        auto key = view::mirror_key(*m_session.host, notice);
        if (m_mirror_key && *m_mirror_key == key)
            return;
        m_mirror = view::build_semantic_mirror(*m_session.host, notice);
        m_mirror_key = std::move(key);
        m_notice = notice;
        ++m_mirror_revision;
        m_focus = -1;
        addon_mirror_changed();
    }

    view::SemanticMirror m_mirror;
    std::optional<view::MirrorKey> m_mirror_key;
    std::string m_notice;
    std::uint64_t m_mirror_revision = 0;
    int m_focus = -1;

    // Paths of the nodes shown in the hierarchy, in tree order, and where
    // each shown button is on the canvas ([x, y, w, h] in canvas units).
    static void collect_shown(const host::Node& node, nlohmann::json& shown, nlohmann::json& buttons,
                              nlohmann::json& texts)
    {
        if (!node.shown_in_hierarchy())
            return;
        shown.push_back(node.path());
        if (const auto* label = node.part<host::LabelPart>(); label && !label->text().empty())
            texts[node.path()] = label->text();
        if (node.part<host::ButtonPart>()) {
            const view::CanvasRect r = view::canvas_rect(node);
            buttons[node.path()] = {r.x, r.y, r.w, r.h};
        }
        for (const auto& child : node.children())
            collect_shown(*child, shown, buttons, texts);
    }

    platform::Status open_session()
    {
        auto options = host::HostOptions::window();
        options.time = m_page.time;
        Session session;
        session.host = ADDON_TRY(host::Host::create(m_page.settings, *app_types::app_type_registry(), options));
        session.input = std::make_unique<view::PointerInput>(*session.host);
        auto& host = *session.host;
        host.use_share(std::make_unique<host::web::BrowserShare>(host.notices(), host.settings().store_page));
        host.use_data_store(std::make_unique<host::web::BrowserDataStore>(host.files()));
        host.use_gallery(std::make_unique<host::web::BrowserGallery>(host.events()));
        m_session = std::move(session);
        m_mirror_key.reset();
        m_focus = -1;
        // A new host counts its scene revisions afresh: its first frame is drawn.
        m_painter.forget();
        ++m_runs;
        // A first scene the list does not have is a bad address value too:
        // the app starts on its first scene.
        const int first = m_page.settings.first_scene;
        if (first != 0 && !host.runtime().scene_list().contains(first)) {
            platform::log_warning(
                refused_text("scene", std::to_string(first), "no scene " + std::to_string(first) + " in scenes.json"));
            m_page.settings.first_scene = 0;
            m_page.ignored.emplace_back("scene");
        }
        if (auto loaded = host.runtime().load_scene(m_page.settings.first_scene); !loaded) {
            m_session = {};
            return platform::error("the first scene could not be loaded: " + loaded.error());
        }
        return {};
    }

    PageSettings m_page;
    Session m_session;
    CanvasPainter m_painter;
    std::uint64_t m_frames = 0;
    double m_frame_ms = 0;
    double m_frame_ms_total = 0;
    int m_runs = 0;
    bool m_hidden = false;
    // Input, or something else to be drawn, came since the last frame.
    bool m_input = true;
};

// The page has one app, from main on for as long as the page lives.
std::unique_ptr<WebApp> g_app;

// The page's next frame: asked of the browser as an animation frame when
// one is due within a display frame, after a timer when later, not at all
// when nothing is awaited (an idle page runs no frames until it is woken).
enum class Pending { nothing, timer, animation_frame };
Pending g_pending = Pending::nothing;
long g_timer = 0;

void schedule_frame();

EM_BOOL on_animation_frame(double, void*)
{
    g_pending = Pending::nothing;
    // A script's host has the log while it plays: the page's app waits.
    if (g_app && !script_running())
        g_app->frame();
    schedule_frame();
    return EM_FALSE;
}

void on_timer(void*)
{
    g_pending = Pending::nothing;
    schedule_frame();
}

void schedule_frame()
{
    if (g_pending == Pending::animation_frame || !g_app)
        return;
    if (g_pending == Pending::timer) {
        emscripten_clear_timeout(g_timer);
        g_pending = Pending::nothing;
    }
    // While a script plays, the page's app is looked at again each frame.
    const auto sleep = script_running() ? std::optional<std::int64_t>(0) : g_app->sleep_before_frame();
    if (!sleep)
        return;
    if (*sleep <= view::display_frame_us) {
        emscripten_request_animation_frame(on_animation_frame, nullptr);
        g_pending = Pending::animation_frame;
        return;
    }
    // Whole milliseconds, rounded up: an early timer would only wait again.
    const std::int64_t ms = (*sleep + 999) / 1000;
    g_timer = emscripten_set_timeout(on_timer, static_cast<double>(ms), nullptr);
    g_pending = Pending::timer;
}

} // namespace
} // namespace page

extern "C" {

EMSCRIPTEN_KEEPALIVE void addon_pointer(int kind, float x, float y)
{
    if (page::g_app)
        page::g_app->pointer(kind, x, y);
    page::schedule_frame();
}

EMSCRIPTEN_KEEPALIVE void addon_back()
{
    if (page::g_app)
        page::g_app->back();
    page::schedule_frame();
}

// Whether the app takes a back press on what it shows; where it does not,
// the page lets the browser's back go on to the previous page.
EMSCRIPTEN_KEEPALIVE int addon_back_taken() { return page::g_app && page::g_app->back_taken() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void addon_visible(int visible)
{
    if (page::g_app)
        page::g_app->set_visible(visible != 0);
    page::schedule_frame();
}

// A picture loaded, the canvas took a new size, a script ended: a frame
// may have something to draw.
EMSCRIPTEN_KEEPALIVE void addon_wake()
{
    if (page::g_app)
        page::g_app->touched();
    page::schedule_frame();
}

EMSCRIPTEN_KEEPALIVE void addon_tap_mirror(int index)
{
    if (page::g_app)
        page::g_app->tap_mirror(index);
    page::schedule_frame();
}

EMSCRIPTEN_KEEPALIVE void addon_focus_mirror(int index)
{
    if (page::g_app)
        page::g_app->focus_mirror(index);
    page::schedule_frame();
}

EMSCRIPTEN_KEEPALIVE const char* addon_mirror()
{
    static std::string text;
    text = page::g_app ? page::g_app->mirror_json() : std::string("{}");
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* addon_state()
{
    static std::string text;
    text = page::g_app ? page::g_app->state() : std::string("{}");
    return text.c_str();
}

} // extern "C"

int main()
{
    using namespace page;
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "addon-app: %s\n", why.c_str());
        addon_fail(0, why.c_str());
        return 1;
    };
    // As on the desktop, a fault thrown while starting is the one line that
    // says the app could not start, not an abort of the page.
    try {
        if (const auto& registry = app_types::app_type_registry(); !registry)
            return fail(registry.error());
        auto page = read_page_settings();
        if (!page)
            return fail(page.error());
        g_app = std::make_unique<WebApp>(std::move(page).value());
        if (auto started = g_app->start(); !started) {
            g_app.reset();
            return fail(started.error());
        }
        addon_listen();
        schedule_frame();
        return 0;
    } catch (const std::exception& e) {
        g_app.reset();
        return fail(e.what());
    }
}
