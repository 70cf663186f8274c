#include "host/services/web/browser_share.h"

#include "host/services/web/page_codes.h"

#include <emscripten/emscripten.h>

#include <string>

namespace host::web {
namespace {

// page.js's answer, a page_codes::Share: the share sheet took it, it went
// to the clipboard, or neither is there.
EM_JS(int, addon_share, (const char* text), { return Module.addonPage.share(UTF8ToString(text)); });

} // namespace

void BrowserShare::share_text(std::string_view text)
{
    if (addon_share(std::string(text).c_str()) == static_cast<int>(page_codes::Share::copied))
        m_notices.link_copied();
}

} // namespace host::web
