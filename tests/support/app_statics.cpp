#include "support/app_statics.h"

#include "ads/types.h"
#include "app/types.h"
#include "catalog/types.h"
#include "install/types.h"
#include "skins/types.h"
#include "social/types.h"

namespace {

std::vector<std::reference_wrapper<const platform::Statics>> folders()
{
    return {app_statics(), catalog_statics(), install_statics(), skins_statics(), ads_statics(), social_statics()};
}

} // namespace

AppStatics::AppStatics() : m_kept(folders()) {}

void AppStatics::start_over() { m_kept.start_new_run(); }

std::vector<std::string> AppStatics::names()
{
    std::vector<std::string> out;
    for (const platform::Statics& folder : folders()) {
        for (auto& name : folder.names())
            out.push_back(std::move(name));
    }
    return out;
}
