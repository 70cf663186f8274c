// Feeds arbitrary scene files, naming the app's real component types, to a
// complete host (real services, the shipped assets and scene list, the ad
// network answering at once): a file is loaded or refused with one message,
// and a loaded scene runs, has every button pressed and runs on, with every
// failure contained.
#include "app_types/app_types.h"
#include "host/host.h"
#include "work_folder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::filesystem::path& work_folder()
{
    static const fuzz::WorkFolder folder("addon-scene-fuzz");
    return folder.path();
}

host::Settings fuzz_settings()
{
    host::Settings s;
    s.assets_dir = ADDON_SOURCE_DIR "/assets";
    s.scenes_dir = ADDON_SOURCE_DIR "/scenes";
    s.data_dir = (work_folder() / "data").string();
    s.gallery_dir = (work_folder() / "gallery").string();
    s.language = platform::SystemLanguage::english;
    s.ads_profile = "instant";
    s.opener = host::OpenerMode::record;
    // Coarse frames: the start-up's 15 s pass in a few dozen of them.
    s.dt = host::FrameStep{1, 4};
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto created = host::Host::create(fuzz_settings(), *app_types::app_type_registry());
    if (!created)
        std::abort(); // the harness's own settings are sound
    host::Host& host = **created;
    auto& runtime = host.runtime();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!runtime.load_scene_text(text, "fuzz.json", 0)) {
        if (host.log().lines().size() != 1)
            std::abort(); // a refusal is exactly one line
        return 0;
    }
    runtime.run_frames(2);

    std::vector<std::string> buttons;
    if (auto* scene = runtime.scene())
        scene->walk([&](host::Node& node) {
            if (node.part<host::ButtonPart>() && buttons.size() < 24)
                buttons.push_back(node.path());
        });
    for (const auto& path : buttons) {
        std::ignore = runtime.click(path); // a button hidden or gone by now is simply refused
        runtime.run_frames(2);
    }
    runtime.run_for(20);
    return 0;
}
