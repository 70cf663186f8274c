// down: exports the packaged archive of an add-on from the asset folder into
// private storage and hands the copy to the content opener, so the game can
// import it. Buttons of the scene call OpenFile1 to OpenFile3.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"
#include "platform/step_routine.h"

#include <string>

namespace Tarnowick::Ads {

class down : public platform::Component {
public:
    // Exports the archive of the selected add-on (MOD 1 to 3); any other
    // selection does nothing.
    void OpenFile1();
    // Export the archive of add-on 2 or 3, whatever is selected.
    void OpenFile2();
    void OpenFile3();

    // Passes the path on to the content opener, unchanged.
    void LoadContent(const std::string& path);

    static platform::TypeInfo type_info();

private:
    // Fresh, not yet started export routines for FileName1 to FileName3.
    platform::StepRoutine BeginDownloadingContent1();
    platform::StepRoutine BeginDownloadingContent2();
    platform::StepRoutine BeginDownloadingContent3();
    platform::StepRoutine export_routine(const char* file_name_key);
};

} // namespace Tarnowick::Ads
