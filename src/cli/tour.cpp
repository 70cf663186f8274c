#include "cli/tour.h"
#include "cli/screenshot.h"

#include "host/services/file_store.h"
#include "platform/console_text.h"
#include "scripting/exit_status.h"
#include "scripting/folder_check.h"
#include "scripting/player.h"
#include "scripting/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace cli {
namespace {

// One stop of the tour: what it shows in words (for a failure), its script
// lines, then (with a front) a screenshot. @DATA@ is the data folder,
// @CODE@ and @NAME@ / @FILE_NAME@ the language the last stop switches to.
struct Stop {
    const char* what;
    const char* lines;
    const char* screenshot; // file name, or null
};

// Through the splashes to the catalogue, an add-on installed, a skin saved,
// then in another language the same screens and every other one: the
// screenshot strip, the More and rating screens, a guide, its export screen
// and the sample screen. The waits are set for the default ad network on
// 1/60 s frames, which the tour pins for its run.
constexpr Stop kStops[] = {
    {"the publisher's splash", "expect scene 0\nframes 2\n", "01-publisher.png"},
    {"the game's splash", "wait 5.1\nexpect scene 1\n", "02-game-splash.png"},
    {"start-up, up to the catalogue's loading screen", "wait 5.1\nexpect scene 2\nwait 7\nexpect shown main/s1\n",
     "03-start-up.png"},
    {"the catalogue and its rating prompt", "wait 8.2\nexpect shown main/s2\nclick main/rate/panel/star5\n",
     "04-rating-prompt.png"},
    {"closing the rating prompt", "click main/rate/panel/x\nexpect hidden main/rate/panel\n", "05-catalogue.png"},
    {"an add-on's page", "click main/s2/cards/mod1\nframes 2\nexpect shown main/s3\n", "06-add-on.png"},
    {"the reward gate before an installation", "click main/s3/install\nexpect shown main/s10\n", "07-reward-gate.png"},
    {"a rewarded video watched to the end, then the installation",
     "click main/s10/watch\nframes 2\nad finish\nframes 2\nexpect shown main/s7\nwait 2.5\n", "08-installing.png"},
    {"the installation done",
     "wait 3\nexpect text main/s7/button/label \"INSTALL\"\nclick main/s7/button\nexpect shown main/s8\n",
     "09-ready.png"},
    {"handing the add-on to the game",
     "click main/s8/open\nframes 3\nexpect file data/1_Realistic_Torch.mcaddon\n"
     "expect host open-content \"@DATA@/1_Realistic_Torch.mcaddon\"\n",
     nullptr},
    // Back to the catalogue: the second screen change, after its interstitial.
    {"back to the catalogue through an interstitial", "click main/s8/done\nframes 2\n", "10-interstitial.png"},
    {"the skins", "wait 6\nexpect shown main/s2\nclick main/s2/skins\nexpect shown main/s4\n", "11-skins.png"},
    // The next change shows an interstitial again, once one has loaded.
    {"a skin's page", "wait 2.5\nclick main/s4/tiles/skin3\nwait 6\nexpect shown main/s6\nframes 1\n", "12-skin.png"},
    // The notice is in the user's language, whichever that is.
    {"saving the skin to the gallery",
     "click main/s6/one2/save\nframes 2\nad finish\nframes 3\n"
     "expect file gallery/Skins Minecraft/ddd (3).png\nwait 1.1\nexpect shown main/toast\n",
     "13-saved.png"},
    {"the same screens in @NAME@",
     "language @CODE@\nwait 2.1\nclick main/s2/cards/mod2\nwait 6\nexpect shown main/s3\nframes 1\n",
     "14-@FILE_NAME@.png"},
    // The rest of the screens, in that language. Each screen change may wait
    // for an interstitial, so each is given the time one plays; a scene just
    // loaded is given a frame for its components' first run.
    {"the screenshots dragged up inside their strip",
     "drag main/s3/shots 10\ndrag main/s3/shots 10\ndrag main/s3/shots 10\ndrag main/s3/shots 10\n"
     "drag main/s3/shots 10\ndrag main/s3/shots 10\ndrag main/s3/shots 10\ndrag main/s3/shots 10\n"
     "drag main/s3/shots 10\ndrag main/s3/shots 10\ndrag main/s3/shots 10\ndrag main/s3/shots 10\n",
     "15-screenshots-dragged.png"},
    {"the page of more things to do",
     "click main/s3/back\nwait 6\nexpect shown main/s2\nclick main/s2/more\nwait 6\nexpect shown main/s5\n",
     "16-more.png"},
    {"the rating screen",
     "click main/s5/back\nwait 6\nexpect shown main/s2\nclick main/s2/rate\nwait 6\nexpect shown main/s9\n"
     "click main/s9/stars/star4\nexpect shown main/s9/market\n",
     "17-rating.png"},
    {"an add-on's guide",
     "click main/s9/back\nwait 6\nexpect shown main/s2\nclick main/s2/more\nwait 6\nclick main/s5/guide1\nframes 2\n"
     "expect scene 10\n",
     "18-guide.png"},
    {"the guide's progress done, with its rating prompt",
     "click guide/install\nwait 5.2\nexpect shown guide/rate/panel\n", "19-guide-done.png"},
    {"the add-on's export screen", "click guide/rate/panel/x\nclick guide/install\nframes 2\nexpect scene 11\n",
     "20-export.png"},
    {"the sample download screen",
     "click export/back\nframes 1\nexpect scene 2\nwait 15.1\nclick main/rate/panel/x\nclick main/s2/more\nwait 6\n"
     "click main/s5/sample\nframes 2\nexpect scene 30\n",
     "21-sample.png"},
};
constexpr int kStopCount = static_cast<int>(std::size(kStops));

// The language the last stop switches to: Russian, or English for a user
// who reads Russian already.
struct OtherLanguage {
    const char* code;
    const char* name;
    const char* file_name;
};

OtherLanguage other_language(platform::SystemLanguage language)
{
    if (language == platform::SystemLanguage::russian)
        return {"en", "English", "english"};
    return {"ru", "Russian", "russian"};
}

std::string filled(std::string text, const std::string& data_dir, const OtherLanguage& other)
{
    const std::pair<std::string_view, std::string_view> fields[] = {
        {"@DATA@", data_dir}, {"@CODE@", other.code}, {"@NAME@", other.name}, {"@FILE_NAME@", other.file_name}};
    for (const auto& [field, value] : fields)
        for (std::size_t at = 0; (at = text.find(field, at)) != std::string::npos; at += value.size())
            text.replace(at, field.size(), value);
    return text;
}

struct TourText {
    std::string text;
    // The last script line of each stop, in order.
    std::vector<int> last_lines;
};

TourText tour_text(bool screenshots, const std::string& data_dir, const std::string& shots_dir,
                   const OtherLanguage& other)
{
    TourText tour;
    for (const auto& stop : kStops) {
        tour.text += filled(stop.lines, data_dir, other);
        if (screenshots && stop.screenshot) {
            const fs::path shot = fs::path(shots_dir) / filled(stop.screenshot, data_dir, other);
            tour.text += "screenshot " + shot.string() + "\n";
        }
        tour.last_lines.push_back(static_cast<int>(std::count(tour.text.begin(), tour.text.end(), '\n')));
    }
    return tour;
}

// The stop a script line belongs to, from 0; the count when none does.
int stop_of_line(const TourText& tour, int line)
{
    auto at = std::lower_bound(tour.last_lines.begin(), tour.last_lines.end(), line);
    return static_cast<int>(at - tour.last_lines.begin());
}

int fail(scripting::ExitStatus status, const std::string& why)
{
    std::cerr << scripting::error_prefix << platform::escape_control(why) << std::endl;
    return scripting::exit_code(status);
}

} // namespace

std::string tour_script(bool screenshots)
{
    return tour_text(screenshots, "@DATA@", "@SHOTS@", other_language(platform::SystemLanguage::unknown)).text;
}

int run_tour(host::Settings settings, const platform::TypeRegistry& registry, std::ostream& out, TourFolders given)
{
    // Its stops start at the first splash; another first scene would fail
    // them all, so it is refused rather than quietly overridden.
    if (settings.first_scene != 0)
        return fail(scripting::ExitStatus::usage_error, "the tour always starts at scene 0: --scene " +
                                                            std::to_string(settings.first_scene) +
                                                            " is for play and the window");
    // Before the tour makes a folder of its own.
    if (auto usable = scripting::folders_usable(settings); !usable)
        return fail(scripting::ExitStatus::could_not_start, usable.error());
    // The stops wait for ads and progress bars as the default network shows
    // them on 1/60 s frames: other profiles and steps would need another
    // tour, so the tour's run has its own. The language stays the user's.
    settings.ads_profile = "default";
    settings.dt = host::FrameStep{1, 60};

    // The tour is a look around, not a use of the app: unless told otherwise
    // it writes into a folder of its own, never into the user's gallery.
    fs::path folder;
    if (!given.data || !given.gallery) {
        std::string pattern = (fs::temp_directory_path() / "addon-app-tour-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return fail(scripting::ExitStatus::could_not_start, "cannot make a folder for the tour in " +
                                                                    fs::temp_directory_path().string() + ": " +
                                                                    std::strerror(errno));
        folder = pattern;
        if (!given.data)
            settings.data_dir = (folder / "data").string();
        if (!given.gallery)
            settings.gallery_dir = (folder / "gallery").string();
    } else {
        folder = fs::path(settings.data_dir).parent_path();
    }
    const fs::path shots = folder / "screenshots";
    const bool screenshots = desktop_screenshots().available();
    if (screenshots) {
        std::error_code ec;
        fs::create_directories(shots, ec);
    }

    const OtherLanguage other = other_language(settings.language);
    const TourText tour = tour_text(screenshots, settings.data_dir, shots.string(), other);
    // Written out, so that a failure's line number points into a file one can read.
    std::string script_file = (folder / "tour.play").string();
    // As every other file: a link planted at its name is replaced, not followed.
    if (!host::write_file_atomically(script_file, std::as_bytes(std::span(tour.text))))
        script_file = "tour";
    auto script = scripting::parse_script(tour.text, script_file);
    if (!script)
        return fail(scripting::ExitStatus::usage_error, script.error());

    out << "The headless tour: start-up, an installation, a skin save and a language change (language "
        << platform::language_code(settings.language) << ", then " << other.code << "); it runs with --ads "
        << settings.ads_profile.text() << " --dt " << settings.dt.text() << ", whatever was given." << std::endl;
    const scripting::PlayOutcome outcome =
        scripting::play_script(settings, registry, *script, out, std::cerr, &desktop_screenshots());
    int status = outcome.exit_code();
    if (status != 0 && outcome.line > 0) {
        // The script is the tour's own, not the user's: whatever stopped one
        // of its steps (a screenshot on a full disk) is a failed step.
        status = scripting::exit_code(scripting::ExitStatus::failed);
        const int stop = stop_of_line(tour, outcome.line);
        const std::string what = stop < kStopCount ? filled(kStops[stop].what, settings.data_dir, other) : "its end";
        const std::string line = "the tour failed at step " + std::to_string(stop + 1) + " of " +
                                 std::to_string(kStopCount) + ", " + what + " (line " + std::to_string(outcome.line) +
                                 " of " + script_file + "); its files are in " + folder.string() + ", listed below";
        std::cerr << scripting::error_prefix << platform::escape_control(line) << std::endl;
    }
    // The folders as given: each stays on its own line, whatever it holds.
    const auto shown = [](const std::string& path) { return platform::escape_control(path); };
    out << "\nWhere the tour's files went:\n"
        << "  private data (exported add-ons): " << shown(settings.data_dir) << "\n"
        << "  gallery (saved skins):           " << shown(settings.gallery_dir) << "\n";
    if (screenshots)
        out << "  screenshots:                     " << shown(shots.string()) << "\n";
    else
        out << "  screenshots: none, this build has no desktop front to draw them\n";
    if (script_file != "tour")
        out << "  the tour's script:               " << shown(script_file) << "\n";
    if (!settings.trace_file.empty())
        out << "  trace:                           " << shown(settings.trace_file) << "\n";
    out.flush();
    return status;
}

} // namespace cli
