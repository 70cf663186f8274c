#include "front/window_keys.h"

#include "host/host.h"
#include "view/keyboard_focus.h"

#include <tuple>

namespace front {

bool handle_key(host::Host& host, view::KeyboardFocus& focus, const SDL_KeyboardEvent& key)
{
    switch (key.keysym.sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        if (key.repeat)
            return false;
        host.press_back();
        return true;
    case SDLK_TAB:
        // Held down, the ring goes on to the next ones.
        if (key.keysym.mod & KMOD_SHIFT)
            focus.previous();
        else
            focus.next();
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        // Once a press, as a finger taps once however long it stays.
        if (!key.repeat)
            std::ignore = focus.activate(); // nothing focused: the key does nothing
        return true;
    default: return false;
    }
}

} // namespace front
