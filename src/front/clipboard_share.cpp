#include "front/clipboard_share.h"

#include "host/host.h"
#include "platform/log.h"

#include <SDL.h>

#include <string>

namespace front {

void ClipboardShare::share_text(std::string_view text)
{
    // "Link copied" only for a link the clipboard holds: a refusal (no
    // clipboard on this display, out of memory) is the one line.
    if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
        platform::log_warning("the link could not be copied to the clipboard: " + std::string(SDL_GetError()));
        return;
    }
    m_notices.link_copied();
}

} // namespace front
