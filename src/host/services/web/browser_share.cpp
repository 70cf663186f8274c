#include "host/services/web/browser_share.h"

#include "host/services/store_address.h"

#include <emscripten/emscripten.h>

#include <string>

namespace host::web {
namespace {

// page.js shares the text and, when it went to the clipboard, calls
// addon_link_copied once the clipboard's promise has resolved; a refusal
// is its one console line.
EM_JS(void, addon_share, (const char* text), { Module.addonPage.share(UTF8ToString(text)); });

// The share of the app that runs now: the answer may come after the app it
// was asked by quit and started again, or while none runs.
BrowserShare* g_current = nullptr;

} // namespace

BrowserShare::BrowserShare(Notices& notices, std::string store_page)
    : m_notices(notices), m_store_page(std::move(store_page))
{
    g_current = this;
}

BrowserShare::~BrowserShare()
{
    if (g_current == this)
        g_current = nullptr;
}

void BrowserShare::share_text(std::string_view text)
{
    const auto page = web_store_page(m_store_page, text);
    addon_share((page ? *page : std::string(text)).c_str());
}

void BrowserShare::link_copied()
{
    if (g_current)
        g_current->m_notices.link_copied();
}

} // namespace host::web

extern "C" EMSCRIPTEN_KEEPALIVE void addon_link_copied() { host::web::BrowserShare::link_copied(); }
