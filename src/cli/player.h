// Plays a parsed script on a running host: each command acts on the app or
// checks it, on virtual time. The first failed expectation or script error
// ends the run.
#pragma once

#include "cli/exit_status.h"
#include "cli/script.h"
#include "front/pointer_input.h"
#include "host/host.h"

#include <ostream>
#include <string>

namespace cli {

// Whether this program can draw screenshots (its desktop front loads).
bool screenshots_available();

enum class PlayStatus { passed = 0, expectation_failed = 1, script_error = 2 };

struct PlayResult {
    PlayStatus status = PlayStatus::passed;
    // "FILE:LINE: what happened" when the run did not pass.
    std::string message;
    // The script line of the command that ended the run; 0 when none did.
    int line = 0;
    int exit_code() const { return static_cast<int>(status); }
};

class ScriptPlayer {
public:
    // Human-readable lines go to `out`.
    ScriptPlayer(host::Host& host, std::ostream& out) : m_host(host), m_out(out), m_pointer(host) {}

    PlayResult play(const Script& script);
    // One command: passed, or how the run ends (its `line` left to play()).
    PlayResult run(const Script& script, const ScriptCommand& command);

private:
    void step();
    void advance_seconds(double seconds);
    void advance_frames(int count);
    void dump();

    host::Host& m_host;
    std::ostream& m_out;
    // Taps go through the window's own pointer handling and hit test.
    front::PointerInput m_pointer;
    bool m_quit_reported = false;
};

// How a run of play_script ended: its exit status (success when the script
// passed, failed when an expectation did not hold, usage_error for a script
// or setting error, could_not_start when the app could not start), and the
// script line of the command that ended it (0 when none did).
struct PlayOutcome {
    ExitStatus status = ExitStatus::success;
    int line = 0;
    int exit_code() const { return cli::exit_code(status); }
};

// Checks the folders, starts a host on `settings` (virtual time, log lines on
// standard output), loads the first scene and plays the script. The reason a
// run did not pass goes to `err`.
PlayOutcome play_script(const host::Settings& settings, const platform::TypeRegistry& registry, const Script& script,
                        std::ostream& out, std::ostream& err);

} // namespace cli
