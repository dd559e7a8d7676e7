// The anchor of the start-up benchmarks: a bare Qt Widgets window, started
// the way the program is, with nothing of ours in it. Ends on SIGTERM.
#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Usage"));
    window.resize(480, 640);
    window.show();
    // Quit on SIGTERM as the program does, so both end the same way.
    static int fds[2];
    if (::pipe(fds) != 0)
        return 1;
    std::signal(SIGTERM, [](int) { [[maybe_unused]] auto n = ::write(fds[1], "x", 1); });
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
