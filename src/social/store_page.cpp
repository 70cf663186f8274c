/*
 * Builds the one store address that the prompts and sharing use.
 */
#include "social/store_page.h"

#include "platform/services.h"

namespace social {

std::string store_page_address() { return "market://details?id=" + platform::services().app().package_id(); }

} // namespace social
