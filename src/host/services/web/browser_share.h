// The page's share: the browser's share sheet where there is one, else the
// clipboard, with the copied-link notice once the clipboard took the link. A
// market:// link is shared as the store page on the web (--store-page).
#pragma once

#include "host/services/notices.h"
#include "platform/share.h"

#include <string>
#include <string_view>

namespace host::web {

class BrowserShare final : public platform::Share {
public:
    BrowserShare(Notices& notices, std::string store_page);
    ~BrowserShare() override;
    BrowserShare(const BrowserShare&) = delete;
    BrowserShare& operator=(const BrowserShare&) = delete;

    void share_text(std::string_view text) override;
    // The clipboard took a link this page shared (page.js says so when its
    // promise settled): the notice, on the share of the app that runs now.
    static void link_copied();

private:
    Notices& m_notices;
    std::string m_store_page;
};

} // namespace host::web
