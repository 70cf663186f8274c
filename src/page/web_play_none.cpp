// The shipped page has no script player (web_play.cpp is built into the
// tests' program only): no script ever holds the page's app.
#include "page/web_play.h"

namespace page {

bool script_running() { return false; }

} // namespace page
