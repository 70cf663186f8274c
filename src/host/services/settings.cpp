/*
 * Resolves the opener for a run and copies settings, so later changes to them don't reach
 * AppSettings.
 */
#include "host/services/settings.h"

namespace host {

// Parses m_text because text is already moved from; m_text must stay declared before m_profile.
AdsSetting::AdsSetting(std::string text) : m_text(std::move(text)), m_profile(AdProfile::parse(m_text)) {}

OpenerMode Settings::opener_for(RunKind run) const
{
    if (opener)
        return *opener;
    return run == RunKind::window ? OpenerMode::system : OpenerMode::record;
}

AppSettings::AppSettings(const Settings& settings)
    : m_platform(settings.platform), m_language(settings.language), m_package_id(settings.package_id),
      m_assets(settings.assets_dir), m_data(settings.data_dir), m_gallery(settings.gallery_dir),
      m_ad_key(settings.ad_key), m_download_url(settings.download_url)
{
}

} // namespace host
