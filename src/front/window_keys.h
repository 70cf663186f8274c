// What the window's keys do: Escape (and a phone's back key) is the back
// key, Tab and Shift+Tab move the focus ring, Enter and Space tap the
// focused button.
#pragma once

#include <SDL.h>

namespace host {
class Host;
}
namespace view {
class KeyboardFocus;
}

namespace front {

// Whether the key was one of these.
bool handle_key(host::Host& host, view::KeyboardFocus& focus, const SDL_KeyboardEvent& key);

} // namespace front
