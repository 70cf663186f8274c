// The app's page in the store, as the rating prompt opens it and the share
// button sends it: built from the package identifier the platform reports.
#pragma once

#include <string>

namespace social {

// "market://details?id=" followed by the package identifier.
std::string store_page_address();

} // namespace social
