#include "cli/front_module.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* module_name = "addon-front.so";

// Fixed places only, never a search path from the environment: what is
// loaded here runs as the program.
std::vector<fs::path> module_places()
{
    std::vector<fs::path> places;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        places.push_back(exe.parent_path().parent_path() / "lib" / "addon-app" / module_name);
        places.push_back(exe.parent_path() / module_name);
    }
    const fs::path built = ADDON_FRONT_MODULE;
    // A binary in its build folder finds the module beside it already.
    if (!built.empty() && std::find(places.begin(), places.end(), built) == places.end())
        places.push_back(built);
    return places;
}

} // namespace

platform::Result<const front::FrontEntry*> FrontModule::load()
{
    if (!built())
        return platform::error("this build has none");
    std::string missing;
    std::string refused;
    for (const auto& place : module_places()) {
        std::error_code ec;
        if (!fs::is_regular_file(place, ec)) {
            missing += (missing.empty() ? "" : ", ") + place.string();
            continue;
        }
        // RTLD_NOW: a module that does not fit this program fails here, with
        // the name of what is missing, not later in the middle of a frame.
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::string why;
        if (!handle) {
            const char* text = dlerror();
            why = text ? text : "it cannot be loaded";
        } else {
            using EntryFunction = const front::FrontEntry* (*)();
            auto* entry_function = reinterpret_cast<EntryFunction>(dlsym(handle, front::front_entry_symbol));
            const front::FrontEntry* entry = entry_function ? entry_function() : nullptr;
            if (entry && std::string(entry->build_stamp) == ADDON_FRONT_STAMP)
                return entry; // never closed: the process uses it to the end
            why = entry ? "it is from another build of the program" : "it has no entry";
            dlclose(handle);
        }
        refused += (refused.empty() ? "" : "; ") + place.string() + ": " + why;
    }
    if (!refused.empty())
        return platform::error("cannot load the desktop front: " + refused);
    return platform::error("the desktop front is not installed (looked for " + missing + ")");
}

bool FrontModule::built() { return !std::string_view(ADDON_FRONT_MODULE).empty(); }

const platform::Result<const front::FrontEntry*>& FrontModule::get()
{
    static const platform::Result<const front::FrontEntry*> front = load();
    return front;
}

} // namespace cli
