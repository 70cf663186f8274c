/*
 * Exports one of three files: its asset is fetched, written to private storage, and the copy's
 * path handed to the Java opener. Each OpenFile method passes start a fresh routine built by
 * export_routine. No failure handler is given, so a failed fetch is only logged.
 */
#include "install/down.h"

#include "catalog/quorbelinth.h"
#include "catalog/select_mod.h"
#include "install/android_content_opener_wrapper.h"
#include "install/begin_downloading_content.h"

namespace Tarnowick::Ads {

void down::OpenFile1()
{
    // The selected number picks the file: with MOD at 2 this does what OpenFile2 does, and a value
    // outside 1 to 3 starts nothing.
    switch (SelectMod::MOD) {
    case 3: start(BeginDownloadingContent3()); break;
    case 2: start(BeginDownloadingContent2()); break;
    case 1: start(BeginDownloadingContent1()); break;
    default: break;
    }
}

void down::OpenFile2() { start(BeginDownloadingContent2()); }

void down::OpenFile3() { start(BeginDownloadingContent3()); }

void down::LoadContent(const std::string& path) { AndroidContentOpenerWrapper::OpenContent(path); }

platform::StepRoutine down::BeginDownloadingContent1() { return export_routine("FileName1"); }
platform::StepRoutine down::BeginDownloadingContent2() { return export_routine("FileName2"); }
platform::StepRoutine down::BeginDownloadingContent3() { return export_routine("FileName3"); }

platform::StepRoutine down::export_routine(const char* file_name_key)
{
    // One name serves both the asset and the stored copy, so a repeated export replaces the
    // earlier copy.
    std::string file_name(quorbelinth::get(file_name_key));
    // The routine belongs to this component and ends before it goes, so the
    // hand-over may reach back to it.
    return ::BeginDownloadingContent(asset_address(file_name),
                                     ExportHandler(file_name, Opening::open,
                                                   [this](const std::string& path) { LoadContent(path); }));
}

platform::TypeInfo down::type_info()
{
    return platform::TypeBuilder<down>("Tarnowick::Ads::down")
        .operation("OpenFile1", &down::OpenFile1)
        .operation("OpenFile2", &down::OpenFile2)
        .operation("OpenFile3", &down::OpenFile3)
        .build();
}

} // namespace Tarnowick::Ads
