// The desktop's share: it has no share sheet, so the link goes to the
// clipboard, and the app says so once the clipboard took it.
#pragma once

#include "platform/share.h"

#include <string_view>

namespace host {
class Notices;
}

namespace front {

class ClipboardShare final : public platform::Share {
public:
    explicit ClipboardShare(host::Notices& notices) : m_notices(notices) {}
    void share_text(std::string_view text) override;

private:
    host::Notices& m_notices;
};

} // namespace front
