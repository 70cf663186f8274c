/*
 * Starts an export of the sample file on each frame that reports a press; the finished file's path
 * comes back through LoadContent, which gives it to the content opener.
 */
#include "install/open_file_example.h"

#include "install/android_content_opener_wrapper.h"
#include "install/begin_downloading_content.h"
#include "platform/services.h"

void OpenFileExample::on_frame()
{
    if (!platform::services().input().pointer_down())
        return;
    start(BeginDownloadingContent());
    // Shows that the press was taken, not that the export succeeded: the colour does not depend on
    // the routine's result.
    quad->set_material_color(platform::Color{0.0f, 1.0f, 0.0f, 1.0f});
}

// The leading :: below is needed: without it the name would find this method, which takes no
// arguments.
platform::StepRoutine OpenFileExample::BeginDownloadingContent()
{
    // The routine belongs to this component and ends before it goes.
    return ::BeginDownloadingContent(downloadURL,
                                     ExportHandler("frogGIF.gif", Opening::open,
                                                   [this](const std::string& path) { LoadContent(path); }));
}

void OpenFileExample::LoadContent(const std::string& path) { AndroidContentOpenerWrapper::OpenContent(path); }

platform::TypeInfo OpenFileExample::type_info()
{
    return platform::TypeBuilder<OpenFileExample>("OpenFileExample").field("quad", &OpenFileExample::quad).build();
}
