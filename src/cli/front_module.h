// The desktop front (the window, screenshots), loaded on first use from the
// module built with this program, so that the verbs without a window start
// without SDL. Looked for beside the installed program (../lib/addon-app),
// beside the binary in its build tree, then where this build made it.
#pragma once

#include "front/front_entry.h"
#include "platform/result.h"

namespace cli {

class FrontModule {
public:
    // The front, or why this program has none. Loaded once and kept to the
    // end of the process: SDL and the fonts stay in use until then.
    static const platform::Result<const front::FrontEntry*>& get();
    // Whether this build made a front at all.
    static bool built();

private:
    static platform::Result<const front::FrontEntry*> load();
};

} // namespace cli
