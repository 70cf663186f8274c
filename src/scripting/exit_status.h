// The exit statuses of the addon-app command, one meaning each, as --help
// and the README list them, and the mark of its error lines.
#pragma once

namespace scripting {

enum class ExitStatus {
    success = 0,
    // An `expect` of a script, a check or a step of the tour did not hold.
    failed = 1,
    // A usage, setting or script error: the command was asked something wrong.
    usage_error = 2,
    // The app could not start: a folder it needs cannot be used, or its
    // component types do not register.
    could_not_start = 3,
    // A fault of the program itself: an exception that nothing below the
    // command caught (no memory, a broken invariant). Not the user's doing,
    // so not a usage error.
    internal_error = 4,
};

// Every error line of the command starts with this, so that it stands out
// from the app's own log lines around it.
constexpr const char* error_prefix = "addon-app: ";

constexpr int exit_code(ExitStatus status) { return static_cast<int>(status); }

} // namespace scripting
