#pragma once
// Which Qt platform the program starts on. A display that is named but
// cannot be opened must not abort the program: offscreen is always the last
// fallback, and the program says so when it had to take it.
#include <QByteArray>
#include <QString>

namespace quovan {

class DisplayPlatform {
public:
    // The QT_QPA_PLATFORM list to start with: the one asked for (or, when
    // none is, Wayland and X11 as far as their variables are set), then
    // offscreen. Nothing to try but offscreen without a display.
    static QByteArray platformList(const QByteArray& requested, const QByteArray& x11Display,
                                   const QByteArray& waylandDisplay);
    // The sentence for the user when the program fell back to offscreen
    // although a display was tried; empty otherwise.
    static QString fallbackMessage(const QByteArray& platformList, const QString& platformName,
                                   const QByteArray& x11Display, const QByteArray& waylandDisplay);

    // Before the application object: sets QT_QPA_PLATFORM from the environment.
    static void prepare();
    // After it: prints the fallback message on stderr when there is one.
    static void reportFallback();
};

} // namespace quovan
