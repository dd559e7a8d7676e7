#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/LaunchWrites.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace quovan {
namespace {

QStringList g_log;
void captureLog(const QString& line) { g_log << line; }

class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("preferences.plist"); }

    void SetUp() override
    {
        g_log.clear();
        setLogSinkForTesting(captureLog);
    }
    void TearDown() override { setLogSinkForTesting(nullptr); }

    static void writeRaw(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readRaw(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(UserDefaultsTest, TypedReadsConvertThePlatformsWay)
{
    UserDefaults defaults(path());
    struct Case {
        QVariant stored;
        qint64 integer;
        double real;
        bool boolean;
    } cases[] = {
        {QVariant(), 0, 0, false},
        {qint64(42), 42, 42, true},
        {qint64(0), 0, 0, false},
        {3.9, 3, 3.9, true},
        {-2.7, -2, -2.7, true},
        {0.0, 0, 0, false},
        {true, 1, 1, true},
        {false, 0, 0, false},
        {std::numeric_limits<quint64>::max(), -1, 18446744073709551615.0, true},
        {QString("12"), 12, 12, true},
        {QString(" 7.5 "), 7, 7.5, true},
        {QString("-3"), -3, -3, true},
        {QString("0"), 0, 0, false},
        {QString("YES"), 0, 0, true},
        {QString("true"), 0, 0, true},
        {QString("no"), 0, 0, false},
        {QString("abc"), 0, 0, false},
        {QString(), 0, 0, false},
        {QVariantMap{{"a", qint64(1)}}, 0, 0, false},
        {QVariantList{qint64(5)}, 0, 0, false},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()), 0, 0, false},
        {QByteArray("1"), 0, 0, false},
    };
    for (const Case& c : cases) {
        defaults.setObject(c.stored, "k");
        const std::string what = c.stored.isValid() ? c.stored.toString().toStdString() + " (" +
                                                          c.stored.typeName() + ")"
                                                    : "absent";
        EXPECT_EQ(defaults.integerForKey("k"), c.integer) << what;
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("k"), c.real) << what;
        EXPECT_EQ(defaults.boolForKey("k"), c.boolean) << what;
    }
}

TEST_F(UserDefaultsTest, ObjectReadsOnlyAnswerForTheirOwnType)
{
    UserDefaults defaults(path());
    const QDateTime when(QDate(2026, 12, 19), QTime(10, 0), QTimeZone::utc());
    const QVariantMap settings{{"Quota", qint64(500)}};
    defaults.setObject(QString("text"), "s");
    defaults.setObject(settings, "d");
    defaults.setObject(when, "t");
    defaults.setInteger(5, "n");

    EXPECT_EQ(defaults.stringForKey("s"), QString("text"));
    EXPECT_EQ(defaults.dictionaryForKey("d"), settings);
    EXPECT_EQ(defaults.dateForKey("t"), when);
    for (const char* key : {"n", "absent"}) {
        EXPECT_FALSE(defaults.stringForKey(key)) << key;
        EXPECT_FALSE(defaults.dictionaryForKey(key)) << key;
        EXPECT_FALSE(defaults.dateForKey(key)) << key;
    }
    EXPECT_FALSE(defaults.dictionaryForKey("s"));
    EXPECT_FALSE(defaults.stringForKey("t"));

    defaults.setObject(QVariant(), "s");
    EXPECT_FALSE(defaults.objectForKey("s").isValid());
    defaults.removeObjectForKey("d");
    EXPECT_FALSE(defaults.objectForKey("d").isValid());

    // A value no plist can hold is refused (logged) and leaves the old one.
    defaults.setObject(QVariantList{QVariant::fromValue(&defaults)}, "n");
    EXPECT_EQ(defaults.integerForKey("n"), 5);
    EXPECT_FALSE(g_log.isEmpty());
}

TEST_F(UserDefaultsTest, SynchronizedFileReadsBackHereAndInPlistlib)
{
    const QDateTime when(QDate(2026, 12, 19), QTime(10, 0, 0), QTimeZone::utc());
    {
        UserDefaults defaults(path());
        defaults.setBool(true, "First Run");
        defaults.setInteger(2, "Display Units");
        defaults.setDouble(0.5, "Ratio");
        defaults.setObject(when, "Previous Reboot Date");
        defaults.setObject(QVariantMap{{"Used", std::numeric_limits<quint64>::max()}, {"Name", "a&b"}},
                           "BillCycle Cell Data");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults again(path());
    EXPECT_TRUE(again.boolForKey("First Run"));
    EXPECT_EQ(again.integerForKey("Display Units"), 2);
    EXPECT_EQ(again.doubleForKey("Ratio"), 0.5);
    EXPECT_EQ(again.dateForKey("Previous Reboot Date"), when);
    EXPECT_EQ(again.dictionaryForKey("BillCycle Cell Data")->value("Used"),
              QVariant(std::numeric_limits<quint64>::max()));

    QProcess python;
    python.start("python3", {"-c", R"PY(
import plistlib, sys, datetime
d = plistlib.load(open(sys.argv[1], 'rb'))
assert d['First Run'] is True and d['Display Units'] == 2 and d['Ratio'] == 0.5, d
assert d['Previous Reboot Date'] == datetime.datetime(2026, 12, 19, 10, 0, 0)
assert d['BillCycle Cell Data'] == {'Used': 2**64 - 1, 'Name': 'a&b'}
)PY", path()});
    if (!python.waitForStarted(10000))
        GTEST_SKIP() << "python3 is not available";
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

TEST_F(UserDefaultsTest, ChangesReachTheDiskWithoutAnExplicitSynchronize)
{
    {
        UserDefaults defaults(path());
        defaults.setInteger(1, "Display Badge");
        EXPECT_FALSE(QFile::exists(path())); // coalesced until the loop runs
        runLoopOnePass();
        EXPECT_EQ(UserDefaults(path()).integerForKey("Display Badge"), 1);
        defaults.setInteger(2, "Display Badge");
    } // and at the end of the store's life
    EXPECT_EQ(UserDefaults(path()).integerForKey("Display Badge"), 2);
}

TEST_F(UserDefaultsTest, ALaunchLeavesItsSynchronizesToOneWriteAtTheLoopsFirstPass)
{
    {
        UserDefaults defaults(path());
        {
            const LaunchWrites::Hold launching;
            defaults.setInteger(1, "Display Badge");
            EXPECT_TRUE(defaults.synchronize());
            defaults.setInteger(2, "Display Units");
            defaults.synchronize();
            EXPECT_FALSE(QFile::exists(path())); // the window is not kept waiting for the disk
        }
        runLoopOnePass();
        const UserDefaults read(path());
        EXPECT_EQ(read.integerForKey("Display Badge"), 1);
        EXPECT_EQ(read.integerForKey("Display Units"), 2);
        defaults.setInteger(3, "Display Badge");
        EXPECT_TRUE(defaults.synchronize()); // after the launch, at once
        EXPECT_EQ(UserDefaults(path()).integerForKey("Display Badge"), 3);
        const LaunchWrites::Hold quitEarly;
        defaults.setInteger(4, "Display Badge");
        defaults.synchronize();
    } // a quit before the loop ran still writes
    EXPECT_EQ(UserDefaults(path()).integerForKey("Display Badge"), 4);
}

TEST_F(UserDefaultsTest, MalformedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    const QByteArray samples[] = {
        "<?xml version=\"1.0\"?><plist><dict><key>First Run</key><true/>", // truncated
        "<plist><array><true/></array></plist>",                             // root not a dictionary
        QByteArray("\xFF\xFE\x00garbage", 10),
    };
    for (const QByteArray& bad : samples) {
        QFile::remove(path() + ".bad");
        writeRaw(path(), bad);
        g_log.clear();
        UserDefaults defaults(path());
        EXPECT_FALSE(defaults.objectForKey("First Run").isValid());
        EXPECT_EQ(g_log.size(), 1);
        // Nothing is touched until there is something to write.
        EXPECT_EQ(readRaw(path()), bad);
        defaults.setInteger(0, "Display Units");
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_EQ(readRaw(path() + ".bad"), bad);
        EXPECT_EQ(UserDefaults(path()).objectForKey("Display Units"), QVariant(qint64(0)));
    }
}

TEST_F(UserDefaultsTest, AnInterruptedWriteLeavesThePreviousFileIntact)
{
    {
        UserDefaults defaults(path());
        defaults.setInteger(7, "Display Badge");
        ASSERT_TRUE(defaults.synchronize());
    }
    const QByteArray before = readRaw(path());

    // A writer that never commits.
    {
        QSaveFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<plist><dict><key>Display Badge</key><integer>9");
    }
    // A process that dies between writing and renaming.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QSaveFile file(path());
        if (file.open(QIODevice::WriteOnly)) {
            file.write("<plist><dict><key>Display Badge</key><integer>9");
            file.flush();
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);

    EXPECT_EQ(readRaw(path()), before);
    EXPECT_EQ(UserDefaults(path()).integerForKey("Display Badge"), 7);
    EXPECT_TRUE(g_log.isEmpty()) << g_log.join('\n').toStdString();
}

TEST_F(UserDefaultsTest, FailedWriteIsReportedAndKeepsTheChanges)
{
    writeRaw(dir.filePath("blocker"), "a plain file");
    UserDefaults defaults(dir.filePath("blocker/preferences.plist"));
    defaults.setInteger(3, "Display Units");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(g_log.isEmpty());
    EXPECT_EQ(defaults.integerForKey("Display Units"), 3);
}

TEST_F(UserDefaultsTest, StandardStoreLivesInTheConfigFolderAndReloads)
{
    UserDefaults::resetStandardForTesting();
    EXPECT_EQ(UserDefaults::standard().filePath(), preferencesFilePath());
    UserDefaults::standard().setObject(QString("x"), "Selected Server");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    UserDefaults::resetStandardForTesting();
    EXPECT_EQ(UserDefaults::standard().stringForKey("Selected Server"), QString("x"));
    EXPECT_EQ(readPlistFile(preferencesFilePath())->toMap().value("Selected Server"), QVariant(QString("x")));
}

} // namespace
} // namespace quovan
