// The app in a desktop window on real time: a portrait window (the canvas
// scaled to fit, resizable) drawing every frame, pointer and keyboard input,
// pause while minimised, the ad network's screens, and the clipboard for
// shared links.
#pragma once

namespace host {
class Host;
}

namespace front {

// A window can be had: no video driver is forced through SDL_VIDEODRIVER, an
// X11 or Wayland display is named, and SDL's video starts.
bool display_available();

// Runs until the window is closed or the app asks to quit; the exit status.
// The host is expected on real time with the system opener; its first scene
// is loaded here when none is loaded yet.
int run_window(host::Host& host);

} // namespace front
