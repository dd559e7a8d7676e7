// Test entry: every test program runs headless, with its own temporary XDG
// folders so that no test touches a real installation.
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIApplication.h"
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    const int result = RUN_ALL_TESTS();
    // Settings not written yet go now, while the temporary home still exists:
    // at exit they would make its folders again and stay behind.
    quovan::UserDefaults::resetStandardForTesting();
    return result;
}
