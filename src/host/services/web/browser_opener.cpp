// Opener in the browser. `system` opens a web address in a new tab and hands
// a file over as a download under its own name (the name the catalogue gave
// it), the page's nearest thing to a phone's "open with"; a market:// link,
// which no browser opens, is the store page on the web (--store-page).
// `record` only records. Both record the host event as asked, as on the
// desktop.
#include "host/services/opener.h"

#include "host/services/store_address.h"
#include "host/services/web/browser_downloads.h"
#include "platform/log.h"

#include <emscripten/emscripten.h>

#include <string>

namespace host {
namespace {

// noopener: the new tab gets no handle on the app's page.
EM_JS(void, addon_open_tab, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });

bool is_web_address(std::string_view text) { return text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0; }

} // namespace

// The browser says nothing of what it opened: nothing is watched.
Opener::~Opener() = default;
void Opener::deliver(std::int64_t) {}
FrameNeed Opener::next_need() const { return FrameNeed::none(); }

void Opener::open_url(std::string_view url)
{
    m_events.record("open-url", url);
    if (m_mode != OpenerMode::system)
        return;
    std::string address(url);
    if (auto page = web_store_page(m_store_page, address))
        address = std::move(*page);
    // Only web addresses: a javascript: or data: address would run or show
    // whatever it holds in the page's own name.
    if (!is_web_address(address)) {
        platform::log_warning("not opened (not a web address): " + address);
        return;
    }
    m_launched.push_back({"new tab", address});
    addon_open_tab(address.c_str());
}

void Opener::open_content(std::string_view path)
{
    m_events.record("open-content", path);
    if (m_mode != OpenerMode::system)
        return;
    const std::string file(path);
    const auto slash = file.find_last_of('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.empty()) {
        platform::log_warning("not opened (not a file): " + file);
        return;
    }
    m_launched.push_back({"download", file});
    if (auto offered = web::offer_file_download(file, name); !offered)
        platform::log_warning("not opened: " + offered.error());
}

} // namespace host
