// Test entry: every test program runs headless, with its own temporary XDG
// folders so that no test touches a real installation.
#include "platform/ui/UIApplication.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/UsageFixture.h"
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Work a test queued (a keyboard hidden as its field went, a deferred
// deletion) runs before the next test starts, not inside it.
class QueuedWorkRunsWithItsTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { quovan::settle(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QApplication app(argc, argv);
    // No test may start a browser or mail program; tests that open addresses stub this.
    quovan::UIApplication::setURLOpener([](const QUrl&) { return false; });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new QueuedWorkRunsWithItsTest);
    const int result = RUN_ALL_TESTS();
    // The shared stores write what they hold when they go: let them go while
    // the folders above still exist, not at exit after them.
    quovan::UsageBench::restartProgram();
    return result;
}
