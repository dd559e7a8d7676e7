// Every file the program keeps, written on a full disk: the write reports
// failure, the file on disk stays as it was, the change is kept in memory and
// reaches the file at the next write once there is room.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kernel/BootTime.h"
#include "platform/services/NotificationCenter.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/TarvikHistory.h"
#include "tests/support/FullDisk.h"
#include "tests/support/UsageFixture.h"
#include "toolkit/net/VazNetServiceBrowser.h"
#include "usage/model/InterfaceType.h"
#include "usage/model/QuovanCounterModel.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace quovan {
namespace {

QStringList g_log;
void captureLog(const QString& line) { g_log << line; }

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An unreadable file gives an invalid value, whose toMap() and toList() are empty, so the
// expectations fail without a crash.
QVariant fileValue(const QString& path)
{
    return readPlistFile(path).value_or(QVariant());
}

// The folder's entries but the full disk's filler.
QStringList entries(const QString& folder)
{
    // Hidden files are listed because a leftover temporary file may start with a dot. The pattern
    // drops only the exact name .filler; a name such as .filler2 would stay in the list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(QRegularExpression("^(?!\\.filler$)"));
}

// Points the data and config folders at a small disk that can be filled and freed on demand. Most
// tests hand play() a Case for one kind of file; the plist writer and the boot time tests run
// their own steps, as their calls do not fit that pattern.
class FullDiskTest : public ::testing::Test {
protected:
    UsageBench bench; // fixed clock and counts; its folders are replaced below
    FullDisk disk;
    // Members are built in the order declared, so these values are read after bench is set up, and
    // TearDown puts them back before bench is destroyed.
    QByteArray oldData_ = qgetenv("XDG_DATA_HOME");
    QByteArray oldConfig_ = qgetenv("XDG_CONFIG_HOME");

    void SetUp() override
    {
        QUOVAN_REQUIRE_FULL_DISK(disk);
        qputenv("XDG_DATA_HOME", (disk.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (disk.path() + "/config").toUtf8());
        UsageBench::restartProgram();
        g_log.clear();
        setLogSinkForTesting(captureLog);
    }
    void TearDown() override
    {
        // The sink goes first, so nothing logged during the restart lands in g_log. The variables
        // are put back only after the restart.
        setLogSinkForTesting(nullptr);
        UsageBench::restartProgram();
        qputenv("XDG_DATA_HOME", oldData_);
        qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

    // One file's story: a first version on a disk with room, a change that
    // cannot be written, then a second change once there is room again.
    struct Case {
        const char* name;
        // A function, because play() asks for the path only after first() has run.
        std::function<QString()> path;
        // Each returns whether its change reached the file; play() expects true, then false, then
        // true.
        std::function<bool()> first, change, retry;
        // Gets the parsed file after the retry, and checks that the change that failed arrived
        // along with the others.
        std::function<void(const QVariant& file)> expectBoth;
        bool logged = true; // the user's service names are ignored when not written
    };

    void play(const Case& c)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.first());
        const QString path = c.path();
        const QByteArray before = fileBytes(path);
        // A missing file also reads as empty, so without this check "unchanged" could be true of a
        // file that never existed.
        ASSERT_FALSE(before.isEmpty());
        const QStringList folder = entries(QFileInfo(path).path());
        // Lines from the first write must not count as the report of the failed one.
        g_log.clear();

        ASSERT_TRUE(disk.fill());
        EXPECT_FALSE(c.change());
        EXPECT_EQ(fileBytes(path), before) << "the old file must stay whole";
        EXPECT_EQ(entries(QFileInfo(path).path()), folder) << "no temporary file left behind";
        EXPECT_EQ(!g_log.isEmpty(), c.logged) << "a failed save is logged";

        disk.free();
        // Only the third change is made here; the second must come out of what the program kept in
        // memory.
        EXPECT_TRUE(c.retry());
        c.expectBoth(fileValue(path));
        disk.free();
    }
};

TEST_F(FullDiskTest, PlistWriterLeavesTheOldFileAndReportsTheFailure)
{
    QUOVAN_REQUIRE_FULL_DISK(disk);
    // Small (buffered writes failed unnoticed) and large (failed part-way).
    for (const qsizetype size : {qsizetype(10), qsizetype(40 * 1024)}) {
        const QString path = disk.path() + "/data/file.plist";
        // Old and new text have the same length, 10 or 40960 characters, so the refused write
        // needs as much room as the one that succeeded.
        ASSERT_TRUE(writePlistFile(path, QVariantMap{{"old", QString(size, 'o')}}));
        const QByteArray before = fileBytes(path);
        ASSERT_TRUE(disk.fill());
        QString error;
        EXPECT_FALSE(writePlistFile(path, QVariantMap{{"new", QString(size, 'n')}}, &error)) << size;
        // The message must name the file, so that whoever shows or logs it can tell which save
        // failed.
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_EQ(fileBytes(path), before) << size;
        EXPECT_EQ(entries(disk.path() + "/data"), QStringList{"file.plist"});
        // The next round starts by writing a file and needs the room back.
        disk.free();
    }
}

TEST_F(FullDiskTest, PreferencesKeepTheChangeAndWriteItNextTime)
{
    QUOVAN_REQUIRE_FULL_DISK(disk);
    // Each step sets a different key, so the final map shows which steps reached the file:
    // "Display Badge" is the one whose write failed.
    play({"preferences", [] { return UserDefaults::standard().filePath(); },
          [] {
              UserDefaults::standard().setInteger(1, "Display Units");
              return UserDefaults::standard().synchronize();
          },
          [] {
              UserDefaults::standard().setInteger(2, "Display Badge");
              return UserDefaults::standard().synchronize();
          },
          [] {
              UserDefaults::standard().setObject(true, "Background Monitoring");
              return UserDefaults::standard().synchronize();
          },
          [](const QVariant& file) {
              const QVariantMap map = file.toMap();
              EXPECT_EQ(map.value("Display Units").toInt(), 1);
              EXPECT_EQ(map.value("Display Badge").toInt(), 2);
              EXPECT_TRUE(map.value("Background Monitoring").toBool());
          }});
}

TEST_F(FullDiskTest, CountersKeepTheChangeAndWriteItNextTime)
{
    QUOVAN_REQUIRE_FULL_DISK(disk);
    // One model serves all three steps, as the counter that could not be saved lives on in its
    // memory.
    QuovanCounterModel counters;
    // A new counter goes to the end of the list, so count() - 1 selects it, and setName() then
    // names the selected one.
    auto named = [&counters](const char* name) {
        counters.addCounterForInterface(InterfaceWifi);
        counters.setSelected(counters.count() - 1);
        counters.setName(QString::fromLatin1(name));
        return counters.saveData();
    };
    play({"counters", [] { return QuovanCounterModel::filePath(); }, [&] { return named("first"); },
          [&] { return named("second"); }, [&] { return named("third"); },
          [](const QVariant& file) {
              // The order counts here: the counter from the failed save must keep its place
              // between the other two.
              QStringList names;
              for (const QVariant& c : file.toMap().value("Counters").toList())
                  names << c.toMap().value("name").toString();
              EXPECT_EQ(names, QStringList({"first", "second", "third"}));
          }});
}

TEST_F(FullDiskTest, NotificationsKeepTheChangeAndWriteItNextTime)
{
    QUOVAN_REQUIRE_FULL_DISK(disk);
    auto schedule = [this](const char* body) {
        // Taken before the call, so that this step's own effect on the file can be told apart.
        const auto before = fileBytes(dataDirectory() + "/notifications.plist");
        // One day after the bench's clock, so the notification is still to come and belongs under
        // "Scheduled".
        NotificationCenter::shared().scheduleLocalNotification(
            LocalNotification{QString::fromLatin1(body), "Open", bench.now().addDays(1), std::nullopt});
        // The centre reports no failure: the file changing is the success.
        return fileBytes(dataDirectory() + "/notifications.plist") != before;
    };
    play({"notifications", [] { return dataDirectory() + "/notifications.plist"; }, [&] { return schedule("one"); },
          [&] { return schedule("two"); }, [&] { return schedule("three"); },
          [](const QVariant& file) {
              QStringList bodies;
              for (const QVariant& n : file.toMap().value("Scheduled").toList())
                  bodies << n.toMap().value("alertBody").toString();
              // The order within the file is not part of the check; sorted as text, "three" comes
              // before "two".
              bodies.sort();
              EXPECT_EQ(bodies, QStringList({"one", "three", "two"}));
          }});
}

TEST_F(FullDiskTest, ServiceNamesKeepTheChangeAndWriteItNextTime)
{
    QUOVAN_REQUIRE_FULL_DISK(disk);
    VazNetServiceBrowser browser;
    // The closing false sets logged, so play() requires this failed save to leave the log empty.
    play({"service names", [&] { return browser.localFilePath(); },
          [&] { return browser.addLocal("Printer", "_ipp._tcp."); },
          [&] { return browser.addLocal("Music", "_raop._tcp."); },
          [&] { return browser.addLocal("Files", "_smb._tcp."); },
          [](const QVariant& file) {
              const QVariantMap map = file.toMap();
              // Exactly three entries: the retry must neither lose the failed one nor add it
              // twice.
              EXPECT_EQ(map.size(), 3);
              EXPECT_TRUE(map.values().contains(QVariant(QString("Music"))));
          },
          false});
}

TEST_F(FullDiskTest, ResultHistoryKeepsTheResultAndWritesItWithTheNext)
{
    QUOVAN_REQUIRE_FULL_DISK(disk);
    // addItem() answers with the length of the list and not with whether it was saved, so the
    // file's bytes are compared instead.
    auto add = [](qint64 second) {
        const QByteArray before = fileBytes(TarvikHistory::filePath());
        // A new object per result, as the screens make them.
        TarvikHistory().addItem({{SpeedTestResult::kTestDate, QDateTime::fromSecsSinceEpoch(second, Qt::UTC)},
                                 {SpeedTestResult::kPing, double(second)}});
        return fileBytes(TarvikHistory::filePath()) != before;
    };
    // Each object is gone once its step ends, so the unsaved result has to be held outside it.
    // Result 1000 is saved, 2000 is held, and adding 3000 writes all three.
    play({"results history", [] { return TarvikHistory::filePath(); }, [&] { return add(1000); },
          [&] { return add(2000); },
          [&] {
              // What the failed write held is what a new object sees.
              EXPECT_EQ(TarvikHistory().history().value_or(QVariantList()).size(), 2);
              return add(3000);
          },
          [](const QVariant& file) {
              // The ping repeats the second of the date, so it identifies the record; the newest
              // comes first.
              QList<qint64> pings;
              for (const QVariant& r : file.toList())
                  pings << qint64(r.toMap().value(SpeedTestResult::kPing).toDouble());
              EXPECT_EQ(pings, QList<qint64>({3000, 2000, 1000}));
          }});
}

TEST_F(FullDiskTest, TheRememberedBootKeepsItsFileAndIsWrittenOnceThereIsRoom)
{
    QUOVAN_REQUIRE_FULL_DISK(disk);
    const QString folder = disk.path() + "/data";
    QDir().mkpath(folder);
    // Both calls return the same three paths and differ only in what they write, so the second one
    // presents a new boot over the state saved for the first.
    auto files = [&](const QByteArray& bootId, qint64 btime) {
        QFile stat(folder + "/stat"), id(folder + "/boot_id");
        EXPECT_TRUE(stat.open(QIODevice::WriteOnly) && id.open(QIODevice::WriteOnly));
        stat.write("cpu 1 2 3\nbtime " + QByteArray::number(btime) + "\n");
        id.write(bootId + "\n");
        return BootTimeFiles{folder + "/stat", folder + "/boot_id", folder + "/boot-time"};
    };
    const BootTimeFiles first = files("boot-a", 1000);
    ASSERT_EQ(readBootTime(first), 1000);
    const QByteArray before = fileBytes(first.state);
    ASSERT_TRUE(before.startsWith("boot-a"));
    // The new input files must be written before the disk is filled, or there would be no room for
    // them.
    const BootTimeFiles second = files("boot-b", 2000);
    g_log.clear();
    ASSERT_TRUE(disk.fill());
    // The right time is returned even though it cannot be remembered, so the return value says
    // nothing about the save.
    EXPECT_EQ(readBootTime(second), 2000);
    EXPECT_EQ(fileBytes(first.state), before);
    EXPECT_FALSE(g_log.isEmpty());
    disk.free();
    // The inputs have not changed since the failed attempt; this call replaces the state that
    // still names boot-a.
    EXPECT_EQ(readBootTime(second), 2000);
    EXPECT_TRUE(fileBytes(first.state).startsWith("boot-b"));
}

} // namespace
} // namespace quovan
