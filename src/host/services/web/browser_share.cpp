#include "host/services/web/browser_share.h"

#include <emscripten/emscripten.h>

#include <string>

namespace host::web {
namespace {

// page.js's answer: 1 the share sheet took it, 0 it went to the clipboard,
// 2 neither is there.
EM_JS(int, addon_share, (const char* text), { return Module.addonPage.share(UTF8ToString(text)); });

} // namespace

void BrowserShare::share_text(std::string_view text)
{
    if (addon_share(std::string(text).c_str()) == 0)
        m_notices.link_copied();
}

} // namespace host::web
