/*
 * Passes the folders' tables of statics to KeptStatics for saving and resetting, and walks the
 * same tables to list every name.
 */
#include "support/app_statics.h"

#include "app_types/app_types.h"

AppStatics::AppStatics() : m_kept(app_types::all_statics()) {}

void AppStatics::start_over() { m_kept.start_new_run(); }

std::vector<std::string> AppStatics::names()
{
    std::vector<std::string> out;
    for (const platform::Statics& folder : app_types::all_statics()) {
        for (auto& name : folder.names())
            out.push_back(std::move(name));
    }
    return out;
}
