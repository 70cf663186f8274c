#include "cli/tour.h"

#include "cli/player.h"
#include "cli/script.h"

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace cli {
namespace {

// One stop of the tour: script lines, then (with a front) a screenshot.
struct Stop {
    const char* lines;
    const char* screenshot; // file name, or null
};

// Through the splashes to the catalogue, an add-on installed, a skin saved,
// and the same screens in another language.
constexpr Stop kStops[] = {
    {"expect scene 0\nframes 2\n", "01-publisher.png"},
    {"wait 5.1\nexpect scene 1\n", "02-game-splash.png"},
    {"wait 5.1\nexpect scene 2\nwait 7\nexpect shown main/s1\n", "03-start-up.png"},
    {"wait 8.2\nexpect shown main/s2\nclick main/rate/panel/star5\n", "04-rating-prompt.png"},
    {"click main/rate/panel/x\nexpect hidden main/rate/panel\n", "05-catalogue.png"},
    {"click main/s2/cards/mod1\nframes 2\nexpect shown main/s3\n", "06-add-on.png"},
    {"click main/s3/install\nexpect shown main/s10\n", "07-reward-gate.png"},
    {"click main/s10/watch\nframes 2\nad finish\nframes 2\nexpect shown main/s7\nwait 2.5\n", "08-installing.png"},
    {"wait 3\nexpect text main/s7/button/label \"INSTALL\"\nclick main/s7/button\nexpect shown main/s8\n",
     "09-ready.png"},
    {"click main/s8/open\nframes 3\nexpect file data/1_Realistic_Torch.mcaddon\n"
     "expect host open-content \"@DATA@/1_Realistic_Torch.mcaddon\"\n",
     nullptr},
    // Back to the catalogue: the second screen change, after its interstitial.
    {"click main/s8/done\nframes 2\n", "10-interstitial.png"},
    {"wait 6\nexpect shown main/s2\nclick main/s2/skins\nexpect shown main/s4\n", "11-skins.png"},
    // The next change shows an interstitial again, once one has loaded.
    {"wait 2.5\nclick main/s4/tiles/skin3\nwait 6\nexpect shown main/s6\nframes 1\n", "12-skin.png"},
    {"click main/s6/one2/save\nframes 2\nad finish\nframes 3\n"
     "expect file gallery/Skins Minecraft/ddd (3).png\nwait 1.1\nexpect text main/toast \"Saved to Gallery\"\n",
     "13-saved.png"},
    {"language ru\nwait 2.1\nclick main/s2/cards/mod2\nwait 6\nexpect shown main/s3\nframes 1\n", "14-russian.png"},
};

std::string tour_text(bool screenshots, const std::string& data_dir, const std::string& shots_dir)
{
    std::string text;
    for (const auto& stop : kStops) {
        std::string lines = stop.lines;
        for (std::size_t at; (at = lines.find("@DATA@")) != std::string::npos;)
            lines.replace(at, 6, data_dir);
        text += lines;
        if (screenshots && stop.screenshot)
            text += "screenshot " + (fs::path(shots_dir) / stop.screenshot).string() + "\n";
    }
    return text;
}

} // namespace

std::string tour_script(bool screenshots) { return tour_text(screenshots, "@DATA@", "@SHOTS@"); }

int run_tour(host::Settings settings, const platform::TypeRegistry& registry, std::ostream& out, TourFolders given)
{
    // The tour is a look around, not a use of the app: unless told otherwise
    // it writes into a folder of its own, never into the user's gallery.
    fs::path folder;
    if (!given.data || !given.gallery) {
        std::string pattern = (fs::temp_directory_path() / "addon-app-tour-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::cerr << "cannot make a folder for the tour in " << fs::temp_directory_path().string() << std::endl;
            return 2;
        }
        folder = pattern;
        if (!given.data)
            settings.data_dir = (folder / "data").string();
        if (!given.gallery)
            settings.gallery_dir = (folder / "gallery").string();
    } else {
        folder = fs::path(settings.data_dir).parent_path();
    }
    const fs::path shots = folder / "screenshots";
    const bool screenshots = screenshots_available();
    if (screenshots) {
        std::error_code ec;
        fs::create_directories(shots, ec);
    }
    if (!settings.opener_given)
        settings.opener = host::OpenerMode::record;
    settings.first_scene = 0;

    Script script;
    std::string error;
    if (!parse_script(tour_text(screenshots, settings.data_dir, shots.string()), "tour", script, error)) {
        std::cerr << error << std::endl;
        return 2;
    }
    out << "The headless tour: start-up, an installation, a skin save and a language change." << std::endl;
    const int status = play_script(settings, registry, script, out, std::cerr);
    out << "\nWhere the tour's files went:\n"
        << "  private data (exported add-ons): " << settings.data_dir << "\n"
        << "  gallery (saved skins):           " << settings.gallery_dir << "\n";
    if (screenshots)
        out << "  screenshots:                     " << shots.string() << "\n";
    else
        out << "  screenshots: none, this build has no desktop front to draw them\n";
    if (!settings.trace_file.empty())
        out << "  trace:                           " << settings.trace_file << "\n";
    out.flush();
    return status;
}

} // namespace cli
