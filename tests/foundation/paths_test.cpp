#include "platform/foundation/Paths.h"
#include "tests/support/ScopedEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quovan {
namespace {

TEST(PathsTest, FoldersFollowTheXdgVariablesAndAreCreated)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    EXPECT_EQ(dataDirectory(), data + "/quovan");
    EXPECT_EQ(documentsDirectory(), data + "/quovan/Documents");
    EXPECT_TRUE(QFileInfo(documentsDirectory()).isDir());
    EXPECT_EQ(preferencesFilePath(), config + "/quovan/preferences.plist");
    EXPECT_TRUE(QFileInfo(config + "/quovan").isDir());
}

// Puts the variables back as they were, so that later tests (and the
// settings written at exit) do not land in a folder that is gone.
struct SavedEnvironment {
    const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME"), config = qgetenv("XDG_CONFIG_HOME");
    ~SavedEnvironment()
    {
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", data);
        qputenv("XDG_CONFIG_HOME", config);
    }
};

TEST(PathsTest, RelativeOrEmptyVariablesFallBackToHome)
{
    const SavedEnvironment saved;
    QTemporaryDir home; // never touch the real home folder
    ASSERT_TRUE(home.isValid());
    ScopedEnv env("HOME", home.path().toUtf8());
    env.set("XDG_DATA_HOME", "relative/data");
    env.unset("XDG_CONFIG_HOME");
    ASSERT_EQ(QDir::homePath(), home.path());
    EXPECT_EQ(documentsDirectory(), home.path() + "/.local/share/quovan/Documents");
    EXPECT_EQ(preferencesFilePath(), home.path() + "/.config/quovan/preferences.plist");
}

} // namespace
} // namespace quovan
