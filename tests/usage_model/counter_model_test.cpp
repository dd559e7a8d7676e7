// The user counters and their file, with scripted counts and a fixed clock.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Plist.h"
#include "platform/services/NotificationCenter.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanCounterModel.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>

namespace quovan {

namespace {

class CounterModelTest : public ::testing::Test {
protected:
    UsageBench bench;

    static void sample(QuovanCounterModel& m, ByteCount cellIn, ByteCount cellOut, ByteCount wifiIn = 0,
                       ByteCount wifiOut = 0)
    {
        m.updateCellWithInBytes(cellIn, cellOut);
        m.updateWifiWithInBytes(wifiIn, wifiOut);
    }
    static void expectUsage(const QuovanCounterModel& m, ByteCount in, ByteCount out)
    {
        EXPECT_EQ(m.usedIn(), in);
        EXPECT_EQ(m.usedOut(), out);
        EXPECT_EQ(m.usedTotal(), in + out);
    }
    static size_t scheduledCount() { return NotificationCenter::shared().scheduledLocalNotifications().size(); }
    static QByteArray fileBytes()
    {
        QFile f(QuovanCounterModel::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QByteArray& bytes)
    {
        QFile f(QuovanCounterModel::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

} // namespace

TEST_F(CounterModelTest, CountsFreezesAndResumes)
{
    QuovanCounterModel m;
    sample(m, 5000, 1000);
    ASSERT_TRUE(m.addCounterForInterface(InterfaceCellular));
    EXPECT_EQ(m.getName(), "New Cellular Counter");
    expectUsage(m, 0, 0);
    sample(m, 8000, 1500);
    expectUsage(m, 3000, 500);
    m.setDisabled(true, false);
    EXPECT_EQ(m.getSavedIn(), 3000u);
    EXPECT_EQ(m.getSavedOut(), 500u);
    sample(m, 9000, 1900);
    expectUsage(m, 3000, 500);
    sample(m, 20000, 4000);
    m.setDisabled(false, false);
    sample(m, 21000, 4100);
    expectUsage(m, 4000, 600);
    // Saving a running counter again (the editor's save with the switch on) keeps its usage.
    m.setName(QStringLiteral("Trip"));
    m.setDisabled(false, true);
    expectUsage(m, 4000, 600);
    // A reset of a frozen counter zeroes it and keeps it frozen.
    m.setDisabled(true, false);
    m.resetCounter();
    expectUsage(m, 0, 0);
    EXPECT_TRUE(m.getDisabled());
    EXPECT_FALSE(m.addCounterForInterface(3));
    EXPECT_EQ(m.count(), 1);
}

TEST_F(CounterModelTest, FreezingAnUnknownUsageKeepsTheSavedValue)
{
    QuovanCounterModel m;
    ASSERT_TRUE(m.addCounterForInterface(InterfaceWifi));
    m.setStartIn(900); // base above the counts of the latest sample (0)
    m.setSavedIn(25);
    EXPECT_EQ(m.usedIn(), UnknownByteCount);
    EXPECT_EQ(m.usedTotal(), UnknownByteCount);
    m.setDisabled(true, false);
    EXPECT_EQ(m.getSavedIn(), 25u);
    EXPECT_EQ(m.usedIn(), 25u);
}

TEST_F(CounterModelTest, EndDatePassingBetweenSamplesFreezesTheCounter)
{
    QuovanCounterModel m;
    sample(m, 100, 10, 1000, 100);
    ASSERT_TRUE(m.addCounterForInterface(InterfaceWifi));
    m.setEndDate(bench.now().addSecs(60));
    m.setAlertOnEndDate(true);
    ASSERT_TRUE(m.getAlertOnEndDate());
    EXPECT_EQ(scheduledCount(), 1u);
    ASSERT_TRUE(m.addCounterForInterface(InterfaceCellular));
    m.setSelected(1);

    bench.advance(30);
    sample(m, 200, 20, 1500, 150);
    m.setSelected(0);
    EXPECT_FALSE(m.getDisabled());
    m.setSelected(1);

    bench.advance(30); // the end date is now
    sample(m, 300, 30, 1800, 180);
    EXPECT_EQ(m.selectedIndex(), 1);
    EXPECT_EQ(m.getInterfaceType(), InterfaceCellular);
    m.setSelected(0);
    EXPECT_TRUE(m.getDisabled());
    EXPECT_FALSE(m.getEndDate());
    EXPECT_TRUE(m.getAlertOnEndDate()); // the key stays, the notification is gone
    EXPECT_EQ(scheduledCount(), 0u);
    sample(m, 400, 40, 2500, 250);
    expectUsage(m, 800, 80);
}

TEST_F(CounterModelTest, EndAlertSwitchedOffOrWithoutEndDateIsCancelled)
{
    QuovanCounterModel m;
    ASSERT_TRUE(m.addCounterForInterface(InterfaceCellular));
    m.setEndDate(bench.now().addSecs(3600));
    m.setAlertOnEndDate(true);
    EXPECT_EQ(scheduledCount(), 1u);
    m.setAlertOnEndDate(false);
    EXPECT_FALSE(m.getAlertOnEndDate());
    EXPECT_EQ(scheduledCount(), 0u);

    m.setAlertOnEndDate(true);
    m.setEndDate(std::nullopt);
    m.setAlertOnEndDate(true); // no end date: cancelled and removed
    EXPECT_FALSE(m.getAlertOnEndDate());
    EXPECT_EQ(scheduledCount(), 0u);
}

TEST_F(CounterModelTest, NameReachesTheNotificationAsPlainTextAndItNamesThisProgram)
{
    struct ShownName {
        QString before = QGuiApplication::applicationDisplayName();
        ~ShownName() { QGuiApplication::setApplicationDisplayName(before); }
    } restore;
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quovan Monitor"));
    QuovanCounterModel m;
    ASSERT_TRUE(m.addCounterForInterface(InterfaceCellular));
    const QString name = QStringLiteral("50%% %1 %@ %n <b>");
    m.setName(name);
    m.setEndDate(bench.now().addSecs(3600));
    m.setAlertOnEndDate(true);
    const auto scheduled = NotificationCenter::shared().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].second.alertBody, "The Data Counter labeled (" + name +
                                                 ") has reached the time limit.\n\nPlease open Quovan Monitor to get results.");
    EXPECT_EQ(scheduled[0].second.fireDate, bench.now().addSecs(3600));
}

TEST_F(CounterModelTest, StartUpSchedulesAgainAndReplacesTheHandle)
{
    QByteArray first;
    {
        QuovanCounterModel m;
        ASSERT_TRUE(m.addCounterForInterface(InterfaceCellular));
        m.setEndDate(bench.now().addSecs(3600));
        m.setAlertOnEndDate(true);
        first = *m.getAlertOnEndDate();
        ASSERT_TRUE(m.addCounterForInterface(InterfaceWifi)); // frozen: not scheduled again
        m.setEndDate(bench.now().addSecs(3600));
        m.setAlertOnEndDate(true);
        m.setDisabled(true, false);
        ASSERT_TRUE(m.saveData());
    }
    ASSERT_EQ(scheduledCount(), 1u);
    QuovanCounterModel again;
    EXPECT_EQ(again.selectedIndex(), 0);
    ASSERT_TRUE(again.getAlertOnEndDate());
    EXPECT_NE(*again.getAlertOnEndDate(), first);
    const auto scheduled = NotificationCenter::shared().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].first, *again.getAlertOnEndDate());
    // The file holds the new handle: the next start replaces that one.
    UsageBench::restartProgram();
    QuovanCounterModel third;
    EXPECT_EQ(scheduledCount(), 1u);
}

TEST_F(CounterModelTest, RestartStartsRunningCountersAgainAndKeepsFrozenOnes)
{
    QuovanCounterModel m;
    sample(m, 1000, 100, 500, 50);
    m.addCounterForInterface(InterfaceCellular);
    m.addCounterForInterface(InterfaceWifi);
    sample(m, 3000, 300, 900, 90);
    m.setDisabled(true, false); // the Wi-Fi counter: 400 / 40
    const QDateTime boot = bench.now().addSecs(-50);
    m.deviceWasRebooted(boot);
    EXPECT_EQ(m.selectedIndex(), 1);
    m.setSelected(0);
    EXPECT_EQ(m.getStartIn(), 0u);
    EXPECT_FALSE(m.getSavedIn());
    EXPECT_EQ(m.getStartDate(), boot);
    sample(m, 70, 7, 20, 2);
    expectUsage(m, 70, 7);
    m.setSelected(1);
    EXPECT_TRUE(m.getDisabled());
    expectUsage(m, 400, 40);
    // The file was written at the restart.
    UsageBench::restartProgram();
    QuovanCounterModel reloaded;
    ASSERT_EQ(reloaded.count(), 2);
    reloaded.setSelected(1);
    EXPECT_EQ(reloaded.getSavedIn(), 400u);
    EXPECT_EQ(reloaded.getStartDate(), boot);
}

TEST_F(CounterModelTest, CountsFallingWithoutARestartAreCarried)
{
    QuovanCounterModel m;
    sample(m, 1000, 100);
    m.addCounterForInterface(InterfaceCellular);
    sample(m, 1600, 160);
    sample(m, 50, 5); // the interface came back with fresh counters
    expectUsage(m, 650, 65);
    sample(m, 80, 9);
    expectUsage(m, 680, 69);
}

TEST_F(CounterModelTest, SelectionOutOfRange)
{
    QuovanCounterModel m;
    for (int i = 0; i < 3; ++i)
        m.addCounterForInterface(InterfaceCellular);
    for (int position : {3, -1}) {
        m.setSelected(1);
        EXPECT_FALSE(m.setSelected(position));
        EXPECT_FALSE(m.hasSelection());
        EXPECT_EQ(m.usedTotal(), 0u);
        EXPECT_FALSE(m.getName());
        m.setName(QStringLiteral("lost")); // nothing selected: nothing changes
        m.deleteCounter();                 // and nothing is deleted
        EXPECT_EQ(m.count(), 3);
    }
    m.setSelected(2);
    m.deleteCounter();
    EXPECT_EQ(m.count(), 2);
    EXPECT_EQ(m.getName(), "New Cellular Counter"); // the removed counter stays selected
    EXPECT_EQ(m.countForIfaType(InterfaceCellular), 2);
    m.addCounterForInterface(InterfaceWifi);
    ASSERT_TRUE(m.setSelectedForIfaType(0, InterfaceWifi));
    EXPECT_EQ(m.selectedIndex(), 2);
    EXPECT_FALSE(m.setSelectedForIfaType(1, InterfaceWifi));
}

TEST_F(CounterModelTest, FileReadBackByPlistlib)
{
    QuovanCounterModel m;
    sample(m, (ByteCount(1) << 63) + 3, 10);
    m.addCounterForInterface(InterfaceCellular);
    m.setName(QStringLiteral("Roaming \u00e9t\u00e9"));
    m.setEndDate(bench.now().addSecs(3600));
    m.setAlertOnEndDate(true);
    m.setDisabled(true, false);
    ASSERT_TRUE(m.saveData());
    QProcess python;
    python.start("python3", {"-c", R"(
import plistlib, sys, datetime
d = plistlib.load(open(sys.argv[1], 'rb'))
assert d['Version'] == 1.0 and isinstance(d['Date'], datetime.datetime), d
c = d['Counters'][0]
assert c['interface'] == 1 and c['name'] == 'Roaming \u00e9t\u00e9', c
assert c['in'] == 2**63 + 3 and c['out'] == 10 and c['saved_in'] == 0, c
assert c['disabled'] is True, c
assert isinstance(c['alert_on_end'], bytes) and c['alert_on_end'], c
assert isinstance(c['end_date'], datetime.datetime), c
print('ok')
)", QuovanCounterModel::filePath()});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok");
}

TEST_F(CounterModelTest, UnusableFilesAreKeptAside)
{
    const QByteArray good = plistToXml(QVariantMap{
        {"Version", 1.0},
        {"Counters", QVariantList{QVariantMap{{"interface", 2}, {"name", "kept"}, {"in", 5}, {"out", 6}},
                                  QStringLiteral("stray"), qint64(7)}}}).value();
    const QByteArray cases[] = {
        "<?xml version=\"1.0\"?><plist><dict><key>Counters</key><array>", // cut short
        "",
        "not a property list at all",
        plistToXml(QVariantList{1, 2}).value(),                           // root not a dictionary
        plistToXml(QVariantMap{{"Counters", "none"}}).value(),            // list of the wrong type
        good,                                                             // entries that are not counters
    };
    for (const QByteArray& bytes : cases) {
        QDir(bench.documents()).removeRecursively();
        QDir().mkpath(bench.documents());
        writeFile(bytes);
        QuovanCounterModel m;
        EXPECT_EQ(m.count(), bytes == good ? 1 : 0);
        // Moved aside once: starts without a write find the defaults (or the
        // counters that were read) and make no further copies.
        EXPECT_EQ(fileBytes().isEmpty(), bytes != good);
        EXPECT_EQ(QuovanCounterModel().count(), bytes == good ? 1 : 0);
        EXPECT_FALSE(QFile::exists(QuovanCounterModel::filePath() + ".bad.1"));
        m.addCounterForInterface(InterfaceCellular);
        ASSERT_TRUE(m.saveData());
        QFile aside(QuovanCounterModel::filePath() + ".bad");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
        EXPECT_EQ(QuovanCounterModel().count(), bytes == good ? 2 : 1);
    }
    // A second bad file does not replace the first one kept aside.
    writeFile("junk");
    QuovanCounterModel m;
    EXPECT_TRUE(QFile::exists(QuovanCounterModel::filePath() + ".bad.1"));
}

TEST_F(CounterModelTest, DictionaryWithoutCountersIsAnEmptyList)
{
    writeFile(plistToXml(QVariantMap{{"Version", 1.0}, {"Other", "kept"}}).value());
    QuovanCounterModel m;
    EXPECT_EQ(m.count(), 0);
    ASSERT_TRUE(m.addCounterForInterface(InterfaceWifi));
    ASSERT_TRUE(m.saveData());
    EXPECT_FALSE(QFile::exists(QuovanCounterModel::filePath() + ".bad"));
    const auto root = readPlistFile(QuovanCounterModel::filePath());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->toMap().value("Other").toString(), "kept");
    EXPECT_EQ(root->toMap().value("Counters").toList().size(), 1);
}

// A write that fails part-way (a full disk) leaves the previous file, and the
// change it could not write is written at quit.
TEST_F(CounterModelTest, InterruptedWriteLeavesThePreviousFileAndQuitWritesItLater)
{
    QuovanCounterModel m;
    m.addCounterForInterface(InterfaceCellular);
    const QByteArray before = fileBytes();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_FALSE(m.hasUnsavedChanges());
    EXPECT_TRUE(m.saveIfChanged());
    EXPECT_EQ(fileBytes(), before) << "nothing to write";

    m.setName(QString(200000, QLatin1Char('n')));
    {
        FileSizeLimit limit(before.size() + 4096);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(m.saveData());
    }
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(QuovanCounterModel().getName(), QStringLiteral("New Cellular Counter"));
    EXPECT_TRUE(m.hasUnsavedChanges());
    EXPECT_TRUE(m.saveIfChanged());
    EXPECT_EQ(QuovanCounterModel().getName()->size(), 200000);
}

// Each change of a counter's state reaches the file by itself, so that the
// next start (a new model on the same file) has it; an ended counter stays
// frozen at the figure of its end, whatever was counted after.
TEST_F(CounterModelTest, EveryChangeOfStateIsWrittenAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(QuovanCounterModel&)> change;
        bool disabled;
        ByteCount in, out; // usage read after the restart and a sample at 9,000 / 900
    };
    const std::vector<Case> cases = {
        {"added", [](QuovanCounterModel& m) { m.addCounterForInterface(InterfaceWifi); }, false, 8000, 800},
        {"reset", [&](QuovanCounterModel& m) {
             m.addCounterForInterface(InterfaceWifi);
             m.saveData();
             sample(m, 0, 0, 4000, 400);
             m.resetCounter();
         }, false, 5000, 500},
        {"frozen at its end", [&](QuovanCounterModel& m) {
             m.addCounterForInterface(InterfaceWifi);
             m.setEndDate(bench.now().addSecs(30));
             m.saveData();
             bench.advance(30);
             sample(m, 0, 0, 3000, 300);
             sample(m, 0, 0, 6000, 600); // after the end
         }, true, 2000, 200},
        {"based at its first count", [&](QuovanCounterModel& m) {
             m.addCounterForInterface(InterfaceWifi); // before any sample: no base yet
             m.saveData();
             sample(m, 0, 0, 2000, 200);
         }, false, 7000, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QuovanCounterModel::filePath());
        {
            QuovanCounterModel m;
            if (std::string_view(c.name) != "based at its first count")
                sample(m, 0, 0, 1000, 100);
            c.change(m);
            EXPECT_FALSE(m.hasUnsavedChanges());
        }
        QuovanCounterModel next;
        EXPECT_EQ(next.count(), 1);
        if (next.count() != 1)
            continue;
        sample(next, 0, 0, 9000, 900);
        next.setSelected(0);
        EXPECT_EQ(next.getDisabled(), c.disabled);
        EXPECT_FALSE(next.getEndDate());
        expectUsage(next, c.in, c.out);
    }
}

} // namespace quovan
