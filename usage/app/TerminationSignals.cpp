#include "usage/app/TerminationSignals.h"

#include "platform/foundation/Log.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace quovan {

namespace {

int g_pipe[2] = {-1, -1};
std::function<void(int)> g_onSignal;
QSocketNotifier* g_notifier = nullptr;

extern "C" void onTerminationSignal(int signalNumber)
{
    // Only async-signal-safe calls here.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void drain()
{
    unsigned char bytes[16];
    ssize_t n;
    while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (g_onSignal)
                g_onSignal(bytes[i]);
}

} // namespace

bool TerminationSignals::catchSignals()
{
    static const bool caught = [] {
        if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
            systemLog(QStringLiteral("cannot watch for termination signals: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        bool ok = true;
        sigset_t both;
        sigemptyset(&both);
        for (int s : {SIGTERM, SIGINT}) {
            ok = ::sigaction(s, &action, nullptr) == 0 && ok;
            sigaddset(&both, s);
        }
        if (!ok)
            systemLog(QStringLiteral("cannot install the termination signal handlers"));
        // Only now: a signal pending since before comes to the handler.
        pthread_sigmask(SIG_UNBLOCK, &both, nullptr);
        return ok;
    }();
    return caught;
}

bool TerminationSignals::install(std::function<void(int)> onSignal)
{
    g_onSignal = std::move(onSignal);
    const bool ok = catchSignals();
    if (g_notifier || g_pipe[0] < 0)
        return ok;
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] { drain(); });
    return ok;
}

} // namespace quovan
