#pragma once
// SIGTERM and SIGINT as a normal end of the program. The handler only
// writes the signal's number into a pipe; a socket notifier reads it on the
// main thread and calls the handler given here, where Qt may be used.
#include <functional>

namespace quovan {

class TerminationSignals {
public:
    // Catches the signals from now on, before the application object exists
    // (once per process): a signal that comes early waits in the pipe until
    // install() watches it. The two signals are unblocked, so one that a
    // parent left pending comes now. False when the pipe or a handler cannot be set up.
    static bool catchSignals();
    // With the application object: catches them (when not yet) and calls
    // onSignal on the main thread for each; a second call only replaces what is called.
    static bool install(std::function<void(int signalNumber)> onSignal);
};

} // namespace quovan
