// The app in a desktop window on real time: a portrait window (the canvas
// scaled to fit, resizable) that runs frames only when they are due and draws
// only what changed, sleeping in between; pointer and keyboard input, pause
// while minimised, the ad network's screens, and the clipboard for shared
// links.
#pragma once

#include <string>

namespace host {
class Host;
}

namespace front {

struct DisplayAvailability {
    bool available = false;
    // Why not, in words for the user, when a display was named but cannot be
    // opened; empty when none was asked for (no display named, or a headless
    // driver forced through SDL_VIDEODRIVER).
    std::string reason;
};

// A window can be had: a Wayland or X11 display is named (or SDL_VIDEODRIVER
// names wayland or x11) and SDL opens it with that very driver. Its offscreen
// and dummy drivers never count.
DisplayAvailability display_available();

// Runs until the window is closed or the app asks to quit; the exit status.
// The host is expected on real time with the system opener; its first scene
// is loaded here when none is loaded yet.
int run_window(host::Host& host);

} // namespace front
