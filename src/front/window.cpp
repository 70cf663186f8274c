#include "front/window.h"

#include "front/layout.h"
#include "front/pointer_input.h"
#include "front/renderer.h"
#include "host/host.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

namespace front {
namespace {

constexpr const char* window_title = "Add-on catalogue";
constexpr const char* copied_notice = "Link copied to the clipboard";
constexpr Uint64 notice_ms = 2500;
constexpr Uint64 frame_ms = 16;

bool set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

class VideoSession {
public:
    VideoSession() : m_ok(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoSession()
    {
        if (m_ok)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// Portrait, as tall as the screen comfortably allows.
void initial_size(int& width, int& height)
{
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    const float room_w = usable.w * 0.92f, room_h = usable.h * 0.92f;
    const float scale = std::min({room_w / canvas_width, room_h / canvas_height, 1.0f});
    width = std::max(270, static_cast<int>(canvas_width * scale));
    height = std::max(480, static_cast<int>(canvas_height * scale));
}

void set_icon(SDL_Window* window, const std::string& assets_dir)
{
    const std::string path = assets_dir + "/ui/app_icon.png";
    if (SDL_Surface* icon = IMG_Load(path.c_str())) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

} // namespace

bool display_available()
{
    if (set("SDL_VIDEODRIVER"))
        return false;
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        return false;
    VideoSession video;
    return video.ok();
}

int run_window(host::Host& host)
{
    VideoSession video;
    if (!video.ok()) {
        std::cerr << "addon-app: cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    int width = 0, height = 0;
    initial_size(width, height);
    SDL_Window* window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::cerr << "addon-app: cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_SetWindowMinimumSize(window, 270, 480);
    // A person at a desktop expects links and exported files to open.
    if (!host.settings().opener_given)
        host.opener().set_mode(host::OpenerMode::system);
    set_icon(window, host.settings().assets_dir);

    Renderer renderer(host.settings().assets_dir, width, height);
    if (!renderer.ok())
        std::cerr << "addon-app: " << renderer.error() << "\n";
    PointerInput input(host);

    std::string notice;
    Uint64 notice_until = 0;
    const int listener = host.events().add_listener([&](const host::HostEvent& e) {
        if (e.event != "share")
            return;
        // The desktop has no share sheet: the link goes to the clipboard.
        SDL_SetClipboardText(e.value.c_str());
        notice = copied_notice;
        notice_until = SDL_GetTicks64() + notice_ms;
    });

    int status = 0;
    if (!host.runtime().scene() && !host.load_first_scene()) {
        std::cerr << "addon-app: the first scene could not be loaded\n";
        status = 1;
    }

    auto& runtime = host.runtime();
    bool minimised = false;
    bool running = status == 0;
    while (running) {
        const Uint64 started = SDL_GetTicks64();
        const auto view = Viewport::fit(renderer.width(), renderer.height());
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (!minimised) {
                        minimised = true;
                        input.cancel();
                        runtime.set_paused(true);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (minimised) {
                        minimised = false;
                        runtime.set_paused(false);
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input.cancel();
                    break;
                default:
                    break;
                }
                break;
            case SDL_KEYDOWN:
                if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK))
                    runtime.press_back();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    input.pointer_down(view.to_canvas_x(static_cast<float>(ev.button.x)),
                                       view.to_canvas_y(static_cast<float>(ev.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.state & SDL_BUTTON_LMASK)
                    input.pointer_move(view.to_canvas_x(static_cast<float>(ev.motion.x)),
                                       view.to_canvas_y(static_cast<float>(ev.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    input.pointer_up(view.to_canvas_x(static_cast<float>(ev.button.x)),
                                     view.to_canvas_y(static_cast<float>(ev.button.y)));
                break;
            default:
                break;
            }
        }
        if (!running)
            break;
        if (minimised) {
            // The app is paused: no frames until the window comes back.
            SDL_WaitEventTimeout(nullptr, 200);
            continue;
        }

        runtime.frame();
        if (runtime.quit_requested())
            break;

        SDL_Surface* screen = SDL_GetWindowSurface(window);
        if (screen) {
            renderer.resize(screen->w, screen->h);
            FrameExtras extras;
            extras.pressed_button = input.pressed_button();
            if (!notice.empty() && SDL_GetTicks64() < notice_until)
                extras.notice = notice;
            renderer.draw(host, extras);
            SDL_BlitSurface(renderer.surface(), nullptr, screen, nullptr);
            SDL_UpdateWindowSurface(window);
        }

        const Uint64 spent = SDL_GetTicks64() - started;
        if (spent < frame_ms)
            SDL_Delay(static_cast<Uint32>(frame_ms - spent));
    }

    host.events().remove_listener(listener);
    SDL_DestroyWindow(window);
    return status;
}

} // namespace front
