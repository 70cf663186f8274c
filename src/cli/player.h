// Plays a parsed script on a running host: each command acts on the app or
// checks it, on virtual time. The first failed expectation or script error
// ends the run.
#pragma once

#include "cli/script.h"
#include "front/pointer_input.h"
#include "host/host.h"

#include <ostream>
#include <string>

namespace cli {

// Whether this build can draw screenshots (the desktop front is in).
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
    // One command; false ends the run with `result` filled in.
    bool run(const Script& script, const ScriptCommand& command, PlayResult& result);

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

// Checks the folders, starts a host on `settings` (virtual time, log lines on
// standard output), loads the first scene and plays the script. Returns the
// exit status (cli/exit_status.h): 0 passed, 1 an expectation failed, 2 a
// script or setting error, 3 the app could not start; the reason goes to
// `err`. `outcome`, when given, gets the run's result.
int play_script(const host::Settings& settings, const platform::TypeRegistry& registry, const Script& script,
                std::ostream& out, std::ostream& err, PlayResult* outcome = nullptr);

} // namespace cli
