// The program's version, for --version.
#include <string_view>

std::string_view addon_app_version() { return ADDON_VERSION; }
