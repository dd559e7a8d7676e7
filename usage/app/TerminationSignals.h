#pragma once
// SIGTERM and SIGINT as a normal end of the program. The handler only
// writes the signal's number into a pipe; a socket notifier reads it on the
// main thread and calls the handler given here, where Qt may be used.
#include <functional>

namespace quovan {

class TerminationSignals {
public:
    // Installs the handlers (once per process; a second call only replaces
    // what is called). False when the pipe or a handler cannot be set up.
    static bool install(std::function<void(int signalNumber)> onSignal);
};

} // namespace quovan
