// Which platform the program starts on, what it says when it had to fall
// back, and termination signals delivered to the main thread.
#include "usage/app/DisplayPlatform.h"
#include "usage/app/TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace quovan {
namespace {

struct PlatformCase {
    const char* requested;
    const char* x11;
    const char* wayland;
    const char* list;
};

TEST(DisplayPlatform, OffscreenIsAlwaysTheLastFallback)
{
    const PlatformCase cases[] = {
        {"", "", "", "offscreen"},
        {"", ":0", "", "xcb;offscreen"},
        {"", "", "wayland-0", "wayland;offscreen"},
        {"", ":1", "wayland-0", "wayland;xcb;offscreen"},
        {"offscreen", ":0", "", "offscreen"},
        {"xcb", "", "", "xcb;offscreen"},
        {" wayland ; xcb ", ":0", "w", "wayland;xcb;offscreen"},
        {"xcb;offscreen", ":0", "", "xcb;offscreen"},
        {"offscreen:fontconfig", "", "", "offscreen:fontconfig"},
        {"minimal", "", "", "minimal;offscreen"},
        {";;", ":2", "", "xcb;offscreen"},
    };
    for (const PlatformCase& c : cases)
        EXPECT_EQ(DisplayPlatform::platformList(c.requested, c.x11, c.wayland), QByteArray(c.list))
            << "requested \"" << c.requested << "\" DISPLAY \"" << c.x11 << "\" WAYLAND_DISPLAY \"" << c.wayland << '"';
}

TEST(DisplayPlatform, SaysSoOnlyWhenADisplayWasTriedAndLost)
{
    const QString lost = DisplayPlatform::fallbackMessage("xcb;offscreen", QStringLiteral("offscreen"), ":97", "");
    EXPECT_TRUE(lost.contains(QStringLiteral("cannot open the display \":97\""))) << lost.toStdString();
    EXPECT_TRUE(lost.contains(QStringLiteral("offscreen")));
    EXPECT_TRUE(DisplayPlatform::fallbackMessage("wayland;xcb;offscreen", QStringLiteral("offscreen"), ":0", "wayland-1")
                    .contains(QStringLiteral("\"wayland-1\"")));
    EXPECT_TRUE(DisplayPlatform::fallbackMessage("xcb;offscreen", QStringLiteral("offscreen"), "", "")
                    .contains(QStringLiteral("\"xcb\"")));
    // Nothing to say: offscreen asked for, no display at all, or the display opened.
    EXPECT_TRUE(DisplayPlatform::fallbackMessage("offscreen", QStringLiteral("offscreen"), ":0", "").isEmpty());
    EXPECT_TRUE(DisplayPlatform::fallbackMessage("xcb;offscreen", QStringLiteral("xcb"), ":0", "").isEmpty());
}

TEST(TerminationSignals, EachSignalReachesTheMainThreadHandler)
{
    std::vector<int> seen;
    ASSERT_TRUE(TerminationSignals::install([&](int s) { seen.push_back(s); }));
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_TRUE(seen.empty()) << "nothing runs inside the signal handler";
    QElapsedTimer t;
    t.start();
    while (seen.size() < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT}));
    // Installing again replaces what is called.
    int later = 0;
    ASSERT_TRUE(TerminationSignals::install([&](int) { ++later; }));
    std::raise(SIGTERM);
    t.restart();
    while (later == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace quovan
