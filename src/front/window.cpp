#include "front/window.h"

#include "front/clipboard_share.h"
#include "front/frame_painter.h"
#include "front/renderer.h"
#include "front/sdl_handles.h"
#include "front/window_keys.h"
#include "host/host.h"
#include "platform/console_text.h"
#include "view/frame_pacing.h"
#include "view/keyboard_focus.h"
#include "view/layout.h"
#include "view/pointer_input.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace front {
namespace {

constexpr const char* window_title = "Add-on catalogue";

bool set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// The video drivers that show a person a window. SDL falls back to its
// offscreen driver when these fail, and a program on that runs unseen.
constexpr std::string_view display_drivers[] = {"wayland", "x11"};

bool is_display_driver(std::string_view name)
{
    return std::find(std::begin(display_drivers), std::end(display_drivers), name) != std::end(display_drivers);
}

std::string display_name(std::string_view driver)
{
    const char* named = std::getenv(driver == "x11" ? "DISPLAY" : "WAYLAND_DISPLAY");
    const std::string which = named && *named ? std::string(" ") + named : std::string(" (none named)");
    return (driver == "x11" ? "the X display" : "the Wayland display") + which;
}

// The display drivers to try: those SDL_VIDEODRIVER names, else one for
// each display the environment names.
std::vector<std::string> drivers_to_try()
{
    std::vector<std::string> drivers;
    if (set("SDL_VIDEODRIVER")) {
        std::string_view forced = std::getenv("SDL_VIDEODRIVER");
        while (!forced.empty()) {
            const auto comma = forced.find(',');
            const auto name = forced.substr(0, comma);
            if (is_display_driver(name))
                drivers.emplace_back(name);
            forced = comma == std::string_view::npos ? std::string_view() : forced.substr(comma + 1);
        }
        return drivers;
    }
    if (set("WAYLAND_DISPLAY"))
        drivers.emplace_back("wayland");
    if (set("DISPLAY"))
        drivers.emplace_back("x11");
    return drivers;
}

class VideoSession {
public:
    // SDL's error text is taken at once: tearing down overwrites it.
    VideoSession() : m_ok(start()), m_error(m_ok ? "" : SDL_GetError()) {}
    ~VideoSession()
    {
        if (m_ok)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }

private:
    static bool start()
    {
        // The picture is drawn in software already: straight into the
        // window's own pixels. Left to itself, SDL first tries an OpenGL
        // context for that (with a software driver here, threads and memory
        // of its own) and then pushes each frame through it as a texture. It
        // reads this when the video starts.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }

    bool m_ok;
    std::string m_error;
};

// The session display_available() opened on the display it found, kept for
// the window: starting SDL's video again costs most of the time to the
// window's first picture.
std::unique_ptr<VideoSession>& kept_video()
{
    static std::unique_ptr<VideoSession> session;
    return session;
}

// Portrait, as tall as the screen comfortably allows.
void initial_size(int& width, int& height)
{
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    const float room_w = usable.w * 0.92f, room_h = usable.h * 0.92f;
    const float scale = std::min({room_w / host::canvas_width, room_h / host::canvas_height, 1.0f});
    width = std::max(270, static_cast<int>(host::canvas_width * scale));
    height = std::max(480, static_cast<int>(host::canvas_height * scale));
}

void set_icon(SDL_Window* window, const std::string& assets_dir)
{
    const std::string path = assets_dir + "/ui/app_icon.png";
    if (SurfaceHandle icon{IMG_Load(path.c_str())})
        SDL_SetWindowIcon(window, icon.get());
}

enum class Loop { go_on, stop };

// What the window's loop keeps from one frame to the next.
struct WindowLoop {
    host::Host& host;
    SDL_Window* window;
    Renderer& renderer;
    FramePainter& painter;
    view::PointerInput& input;
    view::KeyboardFocus& focus;
    bool minimised = false;
    // Input came since the last frame: the next one runs soon.
    bool input_seen = true;
    // The window lost its pixels (uncovered, resized): show the picture again.
    bool present_again = true;
};

// Takes every event waiting; stop once the window was closed.
Loop handle_events(WindowLoop& loop)
{
    auto& runtime = loop.host.runtime();
    auto& input = loop.input;
    const auto viewport = view::Viewport::fit(loop.renderer.width(), loop.renderer.height());
    Loop next = Loop::go_on;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT: next = Loop::stop; break;
        case SDL_WINDOWEVENT:
            loop.input_seen = true;
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (!loop.minimised) {
                    loop.minimised = true;
                    input.cancel();
                    runtime.set_paused(true);
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                if (loop.minimised) {
                    loop.minimised = false;
                    runtime.set_paused(false);
                }
                loop.present_again = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: loop.present_again = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: input.cancel(); break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
            if (handle_key(loop.host, loop.focus, ev.key))
                loop.input_seen = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT) {
                input.pointer_down(viewport.to_canvas_x(static_cast<float>(ev.button.x)),
                                   viewport.to_canvas_y(static_cast<float>(ev.button.y)));
                loop.input_seen = true;
            }
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.state & SDL_BUTTON_LMASK) {
                input.pointer_move(viewport.to_canvas_x(static_cast<float>(ev.motion.x)),
                                   viewport.to_canvas_y(static_cast<float>(ev.motion.y)));
                loop.input_seen = true;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT) {
                input.pointer_up(viewport.to_canvas_x(static_cast<float>(ev.button.x)),
                                 viewport.to_canvas_y(static_cast<float>(ev.button.y)));
                loop.input_seen = true;
            }
            break;
        default: break;
        }
    }
    return next;
}

// How long the loop may sleep before the next frame; none: until input.
std::optional<std::int64_t> sleep_before_next_frame(const WindowLoop& loop)
{
    const auto& runtime = loop.host.runtime();
    return view::sleep_before_frame(
        {runtime.clock().current_us(), runtime.now_us(), view::frame_need(loop.host), loop.input_seen});
}

// Sleeps that long, or until an event comes.
void sleep_for(std::optional<std::int64_t> us)
{
    if (!us) {
        SDL_WaitEvent(nullptr);
        return;
    }
    // Whole milliseconds, rounded up: waking early would only sleep again.
    const auto ms = std::min<std::int64_t>((*us + 999) / 1000, std::numeric_limits<int>::max());
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

// One frame of the app, shown in the window when its picture changed; stop
// once the app has quit.
Loop run_frame(WindowLoop& loop)
{
    auto& runtime = loop.host.runtime();
    runtime.frame();
    loop.input_seen = false;
    if (runtime.quit_requested())
        return Loop::stop;

    SDL_Surface* screen = SDL_GetWindowSurface(loop.window);
    if (!screen)
        return Loop::go_on;
    loop.renderer.resize(screen->w, screen->h);
    view::DisplayExtras extras;
    extras.pressed_button = loop.input.pressed_button();
    if (const auto* notice = loop.host.notices().shown_at(runtime.now_us()))
        extras.notice = *notice;
    loop.focus.set_notice(extras.notice);
    extras.focus_ring = loop.focus.ring();
    if (loop.painter.paint(loop.host, extras) == Painted::drawn || loop.present_again) {
        SDL_BlitSurface(loop.renderer.surface(), nullptr, screen, nullptr);
        SDL_UpdateWindowSurface(loop.window);
        loop.present_again = false;
    }
    return Loop::go_on;
}

} // namespace

DisplayAvailability display_available()
{
    std::string reasons;
    for (const auto& driver : drivers_to_try()) {
        // Named outright, so that SDL cannot settle on a driver that shows nothing;
        // the hint stays for the window to open on the same driver.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        kept_video().reset();
        auto video = std::make_unique<VideoSession>();
        const char* current = SDL_GetCurrentVideoDriver();
        if (video->ok() && current && driver == current) {
            kept_video() = std::move(video);
            return {true, {}};
        }
        const std::string why = !video->ok() ? video->error()
                                             : "SDL chose the driver " + std::string(current ? current : "(none)");
        reasons += (reasons.empty() ? "" : "; ") + display_name(driver) + " cannot be opened: " + why;
    }
    return {false, reasons};
}

int run_window(host::Host& host)
{
    // The window ends the session it runs on, whoever opened it.
    std::unique_ptr<VideoSession> video = std::move(kept_video());
    if (!video)
        video = std::make_unique<VideoSession>();
    if (!video->ok()) {
        std::cerr << "addon-app: cannot open a window: " << video->error() << "\n";
        return 1;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); !driver || !is_display_driver(driver)) {
        std::cerr << "addon-app: cannot open a window: the video driver " << (driver ? driver : "(none)")
                  << " shows nothing on a screen\n";
        return 1;
    }
    int width = 0, height = 0;
    initial_size(width, height);
    // The title in the display language as the window opens; English where the scenes have no texts.
    const std::string title = host.text("window_title", window_title);
    const WindowHandle window{SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                               height, SDL_WINDOW_RESIZABLE)};
    if (!window) {
        std::cerr << "addon-app: cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_SetWindowMinimumSize(window.get(), 270, 480);
    set_icon(window.get(), host.settings().assets_dir);

    Renderer renderer(host.settings().assets_dir, width, height);
    if (!renderer.ok())
        std::cerr << "addon-app: " << renderer.error() << "\n";
    FramePainter painter(renderer);
    view::PointerInput input(host);
    view::KeyboardFocus focus(host, input);
    WindowLoop loop{host, window.get(), renderer, painter, input, focus, false, true, true};
    host.use_share(std::make_unique<ClipboardShare>(host.notices()));

    int status = 0;
    if (!host.runtime().scene()) {
        if (auto loaded = host.load_first_scene(); !loaded) {
            const int first = host.settings().first_scene;
            const auto& scenes = host.runtime().scene_list();
            const auto file = scenes.find(first);
            std::cerr << "addon-app: the first scene, " << first
                      << (file == scenes.end() ? std::string() : " (" + platform::escape_control(file->second) + ")")
                      << ", could not be loaded: " << platform::escape_control(loaded.error()) << "\n";
            status = 1;
        }
    }

    while (status == 0) {
        if (handle_events(loop) == Loop::stop)
            break;
        if (loop.minimised) {
            // The app is paused: no frames until the window comes back.
            SDL_WaitEvent(nullptr);
            continue;
        }
        // Asleep until the next frame is due or an event comes; an event is
        // looked at first, and the sleep worked out again after it.
        if (const auto sleep = sleep_before_next_frame(loop); !sleep || *sleep > 0) {
            sleep_for(sleep);
            continue;
        }
        if (run_frame(loop) == Loop::stop)
            break;
    }

    // The share is this front's code, which may be unloaded after the window.
    host.use_share(nullptr);
    return status;
}

} // namespace front
