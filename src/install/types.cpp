#include "install/types.h"

#include "install/down.h"
#include "install/load_file.h"
#include "install/load_file_mc_1.h"
#include "install/load_file_mc_2.h"
#include "install/load_file_mc_3.h"
#include "install/open_file_example.h"

platform::Status register_install_types(platform::TypeRegistry& registry)
{
    ADDON_TRY(registry.add(Tarnowick::Ads::down::type_info()));
    ADDON_TRY(registry.add(LoadFile::type_info()));
    ADDON_TRY(registry.add(LoadFileMC_1::type_info()));
    ADDON_TRY(registry.add(LoadFileMC_2::type_info()));
    ADDON_TRY(registry.add(LoadFileMC_3::type_info()));
    ADDON_TRY(registry.add(OpenFileExample::type_info()));
    return {};
}
