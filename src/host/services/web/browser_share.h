// The page's share: the browser's share sheet where there is one, else the
// clipboard, with the copied-link notice when the link went there.
#pragma once

#include "host/services/notices.h"
#include "platform/share.h"

#include <string_view>

namespace host::web {

class BrowserShare final : public platform::Share {
public:
    explicit BrowserShare(Notices& notices) : m_notices(notices) {}
    void share_text(std::string_view text) override;

private:
    Notices& m_notices;
};

} // namespace host::web
