// Settings for a bare host on a test's own folder: assets/, data/ and
// gallery/ inside it (the first two made), the instant ad network, and an
// opener that only records.
#pragma once

#include "host/services/settings.h"
#include "support/temp_dir.h"

#include <filesystem>

namespace test {

inline host::Settings host_settings_in(const TempDir& dir)
{
    host::Settings s;
    s.assets_dir = dir / "assets";
    s.data_dir = dir / "data";
    s.gallery_dir = dir / "gallery";
    s.ads_profile = "instant";
    s.opener = host::OpenerMode::record;
    std::filesystem::create_directories(s.assets_dir);
    std::filesystem::create_directories(s.data_dir);
    return s;
}

} // namespace test
