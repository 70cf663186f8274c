#include "cli/screenshot.h"

#include "cli/front_module.h"

namespace cli {
namespace {

class DesktopScreenshots final : public scripting::Screenshots {
public:
    bool available() const override { return FrontModule::get().ok(); }

    platform::Status save(host::Host& host, const std::string& file) override
    {
        const auto& front = FrontModule::get();
        // A front that was built and fails to load is a fault of the
        // installation, not a build without one: said as such.
        if (!front)
            return platform::error(FrontModule::built() ? "screenshot " + file + ": " + front.error()
                                                        : scripting::no_screenshots_here);
        if (auto taken = (*front)->take_screenshot(host, file); !taken)
            return platform::error("screenshot " + file + ": " + taken.error());
        return {};
    }

    std::vector<platform::Status> written(bool wait) override
    {
        const auto& front = FrontModule::get();
        if (!front)
            return {};
        return (*front)->screenshots_written(wait);
    }
};

} // namespace

scripting::Screenshots& desktop_screenshots()
{
    static DesktopScreenshots screenshots;
    return screenshots;
}

} // namespace cli
