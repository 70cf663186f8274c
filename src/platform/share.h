// The phone's share sheet: hands a text (a link to the app) to whatever the
// person picks. Each front has its own way; a run without a person has none.
#pragma once

#include <string_view>

namespace platform {

class Share {
public:
    virtual ~Share() = default;
    virtual void share_text(std::string_view text) = 0;
};

} // namespace platform
