// Plays a parsed script on a running host: each command acts on the app or
// checks it, on virtual time. The first failed expectation or script error
// ends the run.
#pragma once

#include "host/host.h"
#include "scripting/exit_status.h"
#include "scripting/screenshots.h"
#include "scripting/script.h"
#include "view/pointer_input.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace scripting {

enum class PlayStatus { passed = 0, expectation_failed = 1, script_error = 2 };

struct PlayResult {
    PlayStatus status = PlayStatus::passed;
    // "FILE:LINE: what happened" when the run did not pass.
    std::string message;
    // The script line of the command that ended the run; 0 when none did.
    int line = 0;
    int exit_code() const { return static_cast<int>(status); }
};

// How a frame waits for the fetches started before it: blocking until they
// are done (a program with threads), or handing control back to the caller
// until they are (a page, whose browser finishes transfers between calls).
enum class FetchWait { block, yield };

// Where a run stands after resume(): over, or waiting for a fetch to finish.
enum class PlayProgress { done, fetch_pending };

class ScriptPlayer {
public:
    // Human-readable lines go to `out`; screenshots to `screenshots`, or
    // nowhere when none is given.
    ScriptPlayer(host::Host& host, std::ostream& out, FetchWait fetch_wait = FetchWait::block,
                 Screenshots* screenshots = nullptr)
        : m_host(host), m_out(out), m_pointer(host), m_fetch_wait(fetch_wait), m_camera(screenshots)
    {
    }

    // Waits for a screenshot still being written.
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    PlayResult play(const Script& script);
    // One command: passed, or how the run ends (its `line` left to play()).
    PlayResult run(const Script& script, const ScriptCommand& command);

    // play() in pieces, for a caller that must give control back while a
    // fetch is under way: begin, then resume until done, then the result.
    // The script must outlive the run.
    void begin(const Script& script);
    PlayProgress resume();
    const PlayResult& result() const { return m_result; }

    // At most this many frames from now on, whatever the script asks; the
    // command that would run one more ends the run as a script error. For a
    // caller that must bound every run, such as the fuzzer.
    void set_frame_limit(std::int64_t frames) { m_frames_left = frames; }

private:
    // Time moving on over several frames: what a wait or frames command left.
    struct Advance {
        bool active = false;
        // Either a point of app time or a number of frames.
        std::int64_t until_us = -1;
        int frames_left = 0;
    };

    // Starts a command; a wait or frames command leaves its frames in m_advance.
    PlayResult start(const Script& script, const ScriptCommand& command);
    // What start() does for each kind of command (player.cpp).
    struct CommandStart;
    // Whether m_advance has frames left to run.
    bool advancing() const;
    // One frame of m_advance; false when a fetch must finish first.
    bool advance_one();
    // The run's end when the frame limit leaves no frame for m_advance.
    std::optional<PlayResult> over_the_limit(const Script& script, const ScriptCommand& command) const;
    void finish_command(const Script& script, const ScriptCommand& command);
    void dump();
    // The screenshots written so far (all of them when `wait`); when one
    // could not be, how the run ends, at that screenshot's own line.
    std::optional<PlayResult> screenshots_checked(bool wait);
    // The run's end, unless a screenshot taken before it failed first.
    void end_with(PlayResult result);

    host::Host& m_host;
    std::ostream& m_out;
    // Taps go through the window's own pointer handling and hit test.
    view::PointerInput m_pointer;
    FetchWait m_fetch_wait;
    Screenshots* m_camera;
    bool m_quit_reported = false;
    Advance m_advance;
    // Frames the limit leaves; negative: no limit.
    std::int64_t m_frames_left = -1;
    const Script* m_script = nullptr;
    std::size_t m_next = 0;
    bool m_finished = true;
    PlayResult m_result;
    // Screenshots taken whose files may still be being written, in order.
    struct PendingScreenshot {
        std::string file;
        // "FILE:LINE: " of its command, and the line.
        std::string where;
        int line = 0;
    };
    std::deque<PendingScreenshot> m_screenshots;
    // The outcomes m_camera has for them (none without one).
    std::vector<platform::Status> screenshot_writes(bool wait)
    {
        return m_camera ? m_camera->written(wait) : std::vector<platform::Status>{};
    }
};

// How a run of play_script ended: its exit status (success when the script
// passed, failed when an expectation did not hold, usage_error for a script
// or setting error, could_not_start when the app could not start), and the
// script line of the command that ended it (0 when none did).
struct PlayOutcome {
    ExitStatus status = ExitStatus::success;
    int line = 0;
    int exit_code() const { return scripting::exit_code(status); }
};

// Checks the folders, starts a host on `settings` (virtual time, log lines on
// standard output), loads the first scene and plays the script. The reason a
// run did not pass goes to `err`; screenshots go to `screenshots`.
PlayOutcome play_script(const host::Settings& settings, const platform::TypeRegistry& registry, const Script& script,
                        std::ostream& out, std::ostream& err, Screenshots* screenshots = nullptr);

} // namespace scripting
