// The headless tour: a built-in script through start-up, an installation, a
// skin save and a language change, run on virtual time so that a person
// without a window sees the app work and finds what it wrote.
#pragma once

#include "host/services/settings.h"
#include "platform/registry.h"

#include <ostream>
#include <string>

namespace cli {

// The script the tour plays, with @DATA@ and @SHOTS@ for its folders;
// screenshot lines only when `screenshots`.
std::string tour_script(bool screenshots);

// Which folders the user named with --data and --gallery; the others go to a
// fresh folder of the tour's own, never to the user's real gallery.
struct TourFolders {
    bool data = false;
    bool gallery = false;
};

// Runs the tour from scene 0 and says where its files went: its own ad
// profile (default) and frame step (1/60), the user's language, its script
// written beside its screenshots. Another first scene is refused (status 2),
// unusable folders stop it before it makes anything (3); otherwise the exit
// status is play's, but a step stopped by anything is a failed step (1),
// named in words.
int run_tour(host::Settings settings, const platform::TypeRegistry& registry, std::ostream& out,
             TourFolders given = {});

} // namespace cli
