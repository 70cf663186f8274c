// The app's store page on the web: a market:// details address, which only a
// phone's store opens, as the web address --store-page gives, for the
// browser to open and share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The page template with every "{package}" the address's package
// identifier; nothing when the address is no market:// details address of
// a package.
std::optional<std::string> web_store_page(std::string_view page_template, std::string_view address);

} // namespace host
