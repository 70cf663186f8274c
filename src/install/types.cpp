/*
 * Registers the component types of the install screens and lists the static values that belong to
 * them, so that a new run can deal with those in one place.
 */
#include "install/types.h"

#include "install/android_content_opener_wrapper.h"
#include "install/down.h"
#include "install/load_file.h"
#include "install/load_file_mc_1.h"
#include "install/load_file_mc_2.h"
#include "install/load_file_mc_3.h"
#include "install/open_file_example.h"

platform::Status register_install_types(platform::TypeRegistry& registry)
{
    // The first failure returns at once: the types after it are not added, and nothing here takes
    // back those before it.
    ADDON_TRY(registry.add(Tarnowick::Ads::down::type_info()));
    ADDON_TRY(registry.add(LoadFile::type_info()));
    ADDON_TRY(registry.add(LoadFileMC_1::type_info()));
    ADDON_TRY(registry.add(LoadFileMC_2::type_info()));
    ADDON_TRY(registry.add(LoadFileMC_3::type_info()));
    ADDON_TRY(registry.add(OpenFileExample::type_info()));
    return {};
}

namespace {

using platform::StaticField;

// Stands behind all three opener entries below, so it has to bear being called more than once.
void empty_opener_caches(const std::any&) { AndroidContentOpenerWrapper::reset_for_new_run(); }

// Made while the program starts, so it reads the process-start values.
const platform::Statics kStatics{
    ADDON_KEPT_STATIC(LoadFile::A),
    ADDON_KEPT_STATIC(LoadFileMC_1::A),
    ADDON_KEPT_STATIC(LoadFileMC_2::A),
    ADDON_KEPT_STATIC(LoadFileMC_3::A),
    StaticField::emptied("AndroidContentOpenerWrapper::m_ajc", &empty_opener_caches),
    StaticField::emptied("AndroidContentOpenerWrapper::m_context", &empty_opener_caches),
    StaticField::emptied("AndroidContentOpenerWrapper::m_bridge", &empty_opener_caches),
};

} // namespace

// Call it only after static initialisation: before that, kStatics may not be built yet.
const platform::Statics& install_statics() { return kStatics; }
