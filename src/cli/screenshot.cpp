// Screenshots of the command's runs: drawn by the desktop front, loaded on
// first use.
#include "cli/front_module.h"
#include "scripting/player.h"

namespace scripting {

bool screenshots_available() { return cli::FrontModule::get().ok(); }

platform::Status save_screenshot(host::Host& host, const std::string& file)
{
    const auto& front = cli::FrontModule::get();
    // A front that was built and fails to load is a fault of the
    // installation, not a build without one: said as such.
    if (!front)
        return platform::error(cli::FrontModule::built() ? "screenshot " + file + ": " + front.error()
                                                         : "screenshots need the desktop front");
    if (auto taken = (*front)->take_screenshot(host, file); !taken)
        return platform::error("screenshot " + file + ": " + taken.error());
    return {};
}

std::vector<platform::Status> screenshots_written(bool wait)
{
    const auto& front = cli::FrontModule::get();
    if (!front)
        return {};
    return (*front)->screenshots_written(wait);
}

} // namespace scripting
