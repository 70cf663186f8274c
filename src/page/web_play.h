// The page's test entry for scripts: a script played on virtual time in a
// host of its own, beside the page's app, which stands still meanwhile.
#pragma once

namespace page {

// Whether a script is being played: the page's app runs no frame until it ends.
bool script_running();

} // namespace page
