// The interface model against a real store file, scripted counters and a
// fixed clock.
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/NotificationCenter.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanIfaModel.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/UsageArithmetic.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace quovan {

namespace {

// Above the signed 64-bit range and not exactly representable as a double: a path through a signed
// integer would turn it negative, and one through a double would lose the 7.
constexpr ByteCount kBig = (ByteCount(1) << 63) + 7;

// Tests drive a model through samples and compare its getters with the raw store row, so a wrong
// base or carry shows even where the visible total happens to be right. The bench supplies the
// clock, the counters and the files; making a second model after restartProgram() plays a later
// start on the same files.
class IfaModelTest : public ::testing::Test {
protected:
    UsageBench bench;

    // The second argument lies one day before the bench's clock, so set the clock before calling
    // this if the test depends on the date.
    std::unique_ptr<QuovanIfaModel> make(int type = InterfaceCellular)
    {
        return std::make_unique<QuovanIfaModel>(type, bench.now().addSecs(-86400));
    }
    // The interface's row, for setting up states a run of samples reaches only slowly.
    static ManagedObjectPtr row(const QString& entity = QStringLiteral("Cellular"))
    {
        // Gives the first row of the entity, or null when the fetch fails or finds nothing. The
        // helpers below dereference it unchecked, so a test has to make the model of that
        // interface before it uses them.
        FetchRequest request;
        request.entity = entity;
        auto rows = QuovanStore::context()->executeFetchRequest(request);
        return rows && !rows->empty() ? rows->front() : nullptr;
    }
    static void setRow(const char* key, ByteCount value)
    {
        // Stored as quint64, the type rowCount() reads back. The change goes to the object in the
        // shared context, so a model already made works with it on its next call.
        row()->setValue(QVariant::fromValue<quint64>(value), QString::fromLatin1(key));
    }
    static std::optional<ByteCount> rowCount(const char* key, const QString& entity = QStringLiteral("Cellular"))
    {
        const QVariant v = row(entity)->valueForKey(QString::fromLatin1(key));
        // An attribute without a value is kept apart from a stored 0, which is a legitimate base
        // or carry.
        if (!v.isValid())
            return std::nullopt;
        return v.value<quint64>();
    }
    static std::vector<LocalNotification> delivered()
    {
        return NotificationCenter::shared().deliveredLocalNotifications();
    }
};

} // namespace

TEST_F(IfaModelTest, FirstStartCountsFromTheCountersAtCreation)
{
    // The first two counts are the cellular in and out counters. They become the base of the
    // cycle, so traffic from before the first start is not charged to it.
    bench.setCounts(5000, 1000, 70, 80);
    auto cell = make();
    EXPECT_EQ(cell->inBytesForCycle(), 0u); // before any sample
    cell->updateWithInBytes(5000, 1000);
    EXPECT_EQ(cell->totalBytesForCycle(), 0u);
    // No last run has been recorded yet, so the answer is the unknown marker rather than 0, which
    // would claim that nothing was used.
    EXPECT_EQ(cell->inBytesSinceLastRun(), UnknownByteCount);
    EXPECT_EQ(cell->totalBytesSinceLastRun(), UnknownByteCount);
    // In: 8000 - 5000 = 3000; out: 1500 - 1000 = 500. The count since reboot is the plain counter,
    // and the adjustment of 100 is added to the total: 3000 + 500 + 100 = 3600.
    cell->updateWithInBytes(8000, 1500);
    EXPECT_EQ(cell->inBytesForCycle(), 3000u);
    EXPECT_EQ(cell->outBytesForCycle(), 500u);
    EXPECT_EQ(cell->inBytesSinceReboot(), 8000u);
    cell->setCycleAdjustment(100);
    EXPECT_EQ(cell->totalBytesForCycle(), 3600u);
}

TEST_F(IfaModelTest, GetterBeforeTheFirstSampleKeepsTheBase)
{
    bench.setCounts(1000, 0, 0, 0);
    // Leaves base 1000 and last sample 1200 in the store; the 200 read after the restart is their
    // difference.
    make()->updateWithInBytes(1200, 0);
    UsageBench::restartProgram();
    auto cell = make();
    EXPECT_EQ(cell->inBytesForCycle(), 200u) << "the stored sample stands until the first";
    EXPECT_EQ(cell->inBytesSinceLastRun(), UnknownByteCount);
    // Reading must not move the base. Had the getter set it to the stored sample of 1200, the next
    // sample of 1500 would give 300 instead of 500.
    EXPECT_EQ(rowCount("cycleInCount"), 1000u);
    cell->updateWithInBytes(1500, 0);
    EXPECT_EQ(cell->inBytesForCycle(), 500u);
}

TEST_F(IfaModelTest, RestartCarriesTheCycleUsageOver)
{
    // On a reboot the usage so far moves into the carry: 200 + (1500 - 1000) = 700. With the
    // sample below the base the unsigned difference would wrap to a huge number, and without a
    // sample there is nothing to add, so both leave 200.
    struct Case {
        std::optional<ByteCount> current;
        ByteCount base, carry, expectedCarry;
    } cases[] = {
        {1500, 1000, 200, 700},
        {900, 1000, 200, 200},       // last sample below the base: the earlier carry stays
        {std::nullopt, 1000, 200, 200},
    };
    // The passes share one store row, so each sets base, carry and current again to be independent
    // of the one before.
    for (const Case& c : cases) {
        auto cell = make();
        setRow("cycleInCount", c.base);
        setRow("rebootInCount", c.carry);
        // An invalid variant clears the attribute, which stands for a row that has not had a
        // sample.
        row()->setValue(c.current ? QVariant::fromValue<quint64>(*c.current) : QVariant(),
                        QStringLiteral("currentInCount"));
        cell->deviceWasRebooted();
        EXPECT_EQ(rowCount("rebootInCount"), c.expectedCarry);
        // Counters start from zero after a reboot, so base and last-run count do too. The next
        // sample of 50 then adds in full, giving 750 in the first case.
        EXPECT_EQ(rowCount("cycleInCount"), 0u);
        EXPECT_EQ(rowCount("lastRunInCount"), 0u);
        cell->updateWithInBytes(50, 0);
        EXPECT_EQ(cell->inBytesForCycle(), c.expectedCarry + 50);
        EXPECT_EQ(cell->inBytesSinceLastRun(), 50u);
    }
}

TEST_F(IfaModelTest, CountersFallingWithoutARestartLoseNothing)
{
    bench.setCounts(1000, 0, 0, 0);
    auto cell = make();
    setRow("rebootInCount", 300);
    // 300 carried + (1500 - 1000) = 800.
    cell->updateWithInBytes(1500, 0);
    EXPECT_EQ(cell->inBytesForCycle(), 800u);
    // No deviceWasRebooted() call here: the fall from 1500 to 40 alone has to move the 800 into
    // the carry and restart the base at 0, giving 840, then 890 at a counter of 90.
    cell->updateWithInBytes(40, 0); // the counter started again unnoticed
    EXPECT_EQ(cell->inBytesForCycle(), 840u);
    cell->updateWithInBytes(90, 0);
    EXPECT_EQ(cell->inBytesForCycle(), 890u);
}

TEST_F(IfaModelTest, LastRunAndReset)
{
    bench.setCounts(100, 100, 0, 0);
    auto cell = make();
    cell->updateWithInBytes(5000, 500);
    cell->updateLastRunInBytes(5000, 500);
    // The two directions are handled separately. In drops from 5000 to 4000, so its last-run count
    // is pulled down to 4000 and the difference is 0 instead of wrapping; out still gives 900 -
    // 500 = 400.
    cell->updateWithInBytes(4000, 900); // in fell below the last-run count
    EXPECT_EQ(cell->inBytesSinceLastRun(), 0u);
    EXPECT_EQ(rowCount("lastRunInCount"), 4000u);
    EXPECT_EQ(cell->outBytesSinceLastRun(), 400u);
    EXPECT_TRUE(cell->dateSinceLastRun().isValid());

    // Carry and adjustment are set first so that the zero total proves the reset clears both, not
    // just the distance from the base.
    setRow("rebootInCount", 700);
    cell->setCycleAdjustment(50);
    cell->resetUsage();
    EXPECT_EQ(cell->totalBytesForCycle(), 0u);
    EXPECT_FALSE(cell->adjustmentForCycle());
    // A reset removes the key altogether, whereas the roll-over at the end of a cycle leaves an
    // adjustment of 0.
    EXPECT_FALSE(UserDefaults::standard().dictionaryForKey("BillCycle Cell Data")->contains("BillCycle Adjustment"));
    EXPECT_EQ(cell->totalBytesSinceLastRun(), 4900u); // equals since boot until the next last-run update
}

TEST_F(IfaModelTest, RollOverAfterTheResetDateRearmsFiredAlerts)
{
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin"));
    // One second before local midnight, so the cycle that starts on the 15th is still ahead and
    // its start is the pending reset date.
    bench.setNow(Calendar::dateFromComponents(2024, 3, 14, 23, 59, 59));
    bench.setCounts(1000, 0, 0, 0);
    auto cell = make();
    cell->setMonthDayForCycle(15);
    cell->updateCycleDates(std::nullopt);
    cell->setNotifyAlert(QuotaAlertFired, 80);
    cell->setCycleAdjustment(10);
    EXPECT_EQ(cell->settingsData().value("BillCycle Reset Date").toDateTime(), Calendar::dateFromComponents(2024, 3, 15));

    bench.setNow(Calendar::dateFromComponents(2024, 3, 15));
    // The comparison is strict: a sample at the reset date still belongs to the old cycle, and one
    // second later the roll-over happens and is reported by the return value.
    EXPECT_FALSE(cell->updateWithInBytes(3000, 0)); // at the reset date itself: not yet
    bench.advance(1);
    EXPECT_TRUE(cell->updateWithInBytes(3500, 0));
    // The sample that triggers the roll-over becomes the new base, so 3500 reads as 0 and the
    // later 3600 as 100.
    EXPECT_EQ(cell->totalBytesForCycle(), 0u);
    // Only the fired alert goes back to armed; the one for 50 was off and must stay off.
    EXPECT_EQ(cell->notifyAlert(80), QuotaAlertArmed);
    EXPECT_EQ(cell->notifyAlert(50), QuotaAlertOff);
    EXPECT_EQ(cell->adjustmentForCycle(), 0u);
    // Berlin changes its clocks on 31 March, so this cycle is an hour short of 31 full days. The
    // end must still fall on local midnight.
    EXPECT_EQ(cell->billingCycleEndDate(), Calendar::dateFromComponents(2024, 4, 15));
    EXPECT_EQ(cell->settingsData().value("BillCycle Reset Date").toDateTime(), Calendar::dateFromComponents(2024, 4, 15));
    EXPECT_FALSE(cell->updateWithInBytes(3600, 0));
    EXPECT_EQ(cell->inBytesForCycle(), 100u);
}

TEST_F(IfaModelTest, RollOverWithoutAnyCycleHappensOnce)
{
    auto cell = make();
    cell->updateWithInBytes(0, 0);
    // Leaves the settings with no kind of cycle, so no next end can be computed.
    cell->setMonthDayForCycle(std::nullopt);
    QVariantMap s = cell->settingsData();
    // An overdue reset date is planted directly in the settings, and the restart makes a new model
    // pick it up.
    s.insert("BillCycle Reset Date", bench.now().addSecs(-10));
    UserDefaults::standard().setObject(s, "BillCycle Cell Data");
    UsageBench::restartProgram();
    auto again = make();
    EXPECT_FALSE(again->billingCycleEndDate().isValid());
    EXPECT_TRUE(again->updateWithInBytes(10, 0));
    // With no next end to store, the key has to go. If the past date stayed, each later sample
    // would roll over again and wipe the usage.
    EXPECT_FALSE(again->settingsData().contains("BillCycle Reset Date"));
    EXPECT_FALSE(again->updateWithInBytes(20, 0));
    EXPECT_EQ(again->billingDayIntoCycle(), 0);
}

TEST_F(IfaModelTest, QuotaAlertsOnePerSampleHighestFirst)
{
    bench.setCounts(0, 0, 0, 0);
    auto cell = make();
    cell->setCycleQuota(1000);
    // The alerts for 80 and 100 are armed by default on cellular, so 50 is the one left to arm.
    cell->setNotifyAlert(QuotaAlertArmed, 50);
    // 850 of 1000 passes both 50 % and 80 %, but one sample delivers one alert, the highest. The
    // next sample finds 80 fired and delivers 50.
    cell->updateWithInBytes(850, 0);
    ASSERT_EQ(delivered().size(), 1u);
    EXPECT_EQ(delivered()[0].alertBody, "Cellular data usage has reached 80% of quota.");
    EXPECT_EQ(delivered()[0].alertAction, "Open");
    EXPECT_EQ(cell->notifyAlert(80), QuotaAlertFired);
    cell->updateWithInBytes(860, 0);
    ASSERT_EQ(delivered().size(), 2u);
    EXPECT_EQ(delivered()[1].alertBody, "Cellular data usage has reached 50% of quota.");
    cell->updateWithInBytes(990, 0);
    EXPECT_EQ(delivered().size(), 2u); // no 100 % below the quota
    // Reaching the quota exactly is enough; the threshold is inclusive.
    cell->updateWithInBytes(1000, 0);
    ASSERT_EQ(delivered().size(), 3u);
    EXPECT_EQ(delivered()[2].alertBody, "Cellular data usage has reached 100% of quota.");

    auto wifi = make(InterfaceWifi);
    wifi->setCycleQuota(100);
    wifi->setNotifyAlert(QuotaAlertArmed, 50);
    wifi->updateWithInBytes(60, 0);
    // Both interfaces deliver into the same list, so the count goes on from the three cellular
    // alerts.
    ASSERT_EQ(delivered().size(), 4u);
    EXPECT_EQ(delivered()[3].alertBody, "WiFi data usage has reached 50% of quota.");
}

TEST_F(IfaModelTest, DefaultSettingsPerInterface)
{
    auto cell = make();
    auto wifi = make(InterfaceWifi);
    EXPECT_EQ(cell->monthDayForCycle(), 1);
    EXPECT_EQ(cell->notifyAlert(50), QuotaAlertOff);
    EXPECT_EQ(cell->notifyAlert(80), QuotaAlertArmed);
    EXPECT_EQ(cell->notifyAlert(100), QuotaAlertArmed);
    EXPECT_TRUE(cell->billingAlert());
    EXPECT_EQ(wifi->monthDayForCycle(), 1);
    EXPECT_EQ(wifi->notifyAlert(80), QuotaAlertOff);
    EXPECT_FALSE(wifi->billingAlert());
    EXPECT_EQ(cell->settingsData().value("Version").toDouble(), 2.0);
    // One reset notification, the cellular one, at the cycle end.
    const auto scheduled = NotificationCenter::shared().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].second.fireDate, cell->billingCycleEndDate());
    EXPECT_EQ(scheduled[0].second.alertAction, "Update");
    EXPECT_EQ(scheduled[0].first, cell->billingCycleNotification());
}

// Each start schedules the reset notification again; the file keeps them.
TEST_F(IfaModelTest, StartsLeaveOneResetNotificationPerInterface)
{
    auto pending = [] { return NotificationCenter::shared().scheduledLocalNotifications(); };
    // One left by an earlier version at each of its starts, without an identifier.
    for (int i = 0; i < 2; ++i)
        NotificationCenter::shared().scheduleLocalNotification(
            {"Billing Cycle Reset - Please update by selecting Update or running Quovan", "Update",
             bench.now().addDays(3), std::nullopt, QString()});
    for (int start = 0; start < 4; ++start) {
        UsageBench::restartProgram();
        auto cell = make();
        auto wifi = make(InterfaceWifi);
        // The Wi-Fi alert is off by default. Once switched on, the setting is stored, so the final
        // start below schedules it without being told.
        wifi->setBillingAlert(true);
        wifi->scheduleBillingAlert();
    }
    UsageBench::restartProgram();
    auto cell = make();
    auto wifi = make(InterfaceWifi);
    auto list = pending();
    // Two starts' worth of old entries without identifiers and the entries of four further starts
    // have to shrink to one per interface.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].second.fireDate, cell->billingCycleEndDate());
    EXPECT_EQ(list[1].second.fireDate, wifi->billingCycleEndDate());
    // Distinct identifiers let one interface replace its own entry without removing the other's.
    EXPECT_NE(list[0].second.identifier, list[1].second.identifier);

    // A changed cycle leaves no notification at the old date; switched off, none.
    const QDateTime oldEnd = cell->billingCycleEndDate();
    cell->setMonthDayForCycle(20);
    cell->updateCycleDates(std::nullopt);
    // Guards the checks below: with an unchanged end date they could not tell a moved notification
    // from a stale one.
    ASSERT_NE(cell->billingCycleEndDate(), oldEnd);
    UsageBench::restartProgram();
    cell = make();
    list = pending();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].second.fireDate, wifi->billingCycleEndDate()) << "Wi-Fi's, at the old date";
    EXPECT_EQ(list[1].second.fireDate, cell->billingCycleEndDate());
    cell->setBillingAlert(false);
    // Scheduling with the alert switched off must withdraw the pending entry, not merely skip
    // adding a new one.
    cell->scheduleBillingAlert();
    UsageBench::restartProgram();
    wifi = make(InterfaceWifi);
    list = pending();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].second.fireDate, wifi->billingCycleEndDate());
}

TEST_F(IfaModelTest, SettingsOfTheWrongTypeReadAsAbsent)
{
    UserDefaults& d = UserDefaults::standard();
    // Two degrees of damage: here the whole value is unusable and the defaults replace it, while
    // the Wi-Fi dictionary below is kept and its bad entries are ignored one by one.
    d.setObject(QStringLiteral("not a dictionary"), "BillCycle Cell Data");
    // The string "15" is not converted to a number, and a negative adjustment does not count as a
    // byte count. The weekday is the one usable entry and so decides the cycle. Its key is spelled
    // this way in the stored settings; changing the spelling would orphan saved values.
    QVariantMap wifiSettings{{"BillCycle Month Day", QStringLiteral("15")},
                             {"BilCycle Weekday", qint64(3)},
                             {"BillCycle Quota", QStringLiteral("1000")},
                             {"BillCycle Adjustment", qint64(-5)},
                             {"BillCycle Notify Alert 80", QDateTime::currentDateTimeUtc()},
                             {"BillCycle Reset Date", qint64(12)}};
    d.setObject(wifiSettings, "BillCycle Wifi Data");
    auto cell = make();
    auto wifi = make(InterfaceWifi);
    EXPECT_EQ(cell->monthDayForCycle(), 1); // replaced by the defaults
    EXPECT_FALSE(wifi->monthDayForCycle());
    EXPECT_EQ(wifi->weekdayForCycle(), 3);
    EXPECT_EQ(Calendar::weekday(wifi->billingCycleEndDate()), 3);
    EXPECT_FALSE(wifi->quotaForCycle());
    EXPECT_FALSE(wifi->adjustmentForCycle());
    EXPECT_EQ(wifi->notifyAlert(80), 0);
    // The unusable reset date was replaced by the cycle's end.
    EXPECT_EQ(wifi->settingsData().value("BillCycle Reset Date").toDateTime(), wifi->billingCycleEndDate());
    wifi->updateWithInBytes(10, 10);
    EXPECT_EQ(wifi->totalBytesForCycle(), 20u);
}

TEST_F(IfaModelTest, CountsRoundTripThroughTheStoreFile)
{
    // Counts at the top of the range, the unknown marker included, must come back from the file as
    // the same numbers.
    bench.setCounts(UnknownByteCount, kBig, 0, 0);
    {
        auto cell = make();
        cell->updateWithInBytes(UnknownByteCount, kBig);
        cell->deviceWasRebooted(); // carry := current - base = 0, base 0
        // With carry and base both 0 after the reboot, the cycle usage must equal these counters
        // exactly.
        cell->updateWithInBytes(kBig, UnknownByteCount - 1);
        cell->updateLastRunInBytes(UnknownByteCount, kBig);
    }
    UsageBench::restartProgram();
    auto cell = make();
    EXPECT_EQ(rowCount("currentInCount"), kBig);
    EXPECT_EQ(rowCount("currentOutCount"), UnknownByteCount - 1);
    EXPECT_EQ(rowCount("lastRunInCount"), UnknownByteCount);
    EXPECT_EQ(rowCount("lastRunOutCount"), kBig);
    // Repeating the stored sample after the restart must add nothing. The last-run difference for
    // out is current minus recorded: (UnknownByteCount - 1) - kBig.
    cell->updateWithInBytes(kBig, UnknownByteCount - 1);
    EXPECT_EQ(cell->inBytesForCycle(), kBig);
    EXPECT_EQ(cell->outBytesForCycle(), UnknownByteCount - 1);
    EXPECT_EQ(cell->outBytesSinceLastRun(), UnknownByteCount - 1 - kBig);
}

TEST_F(IfaModelTest, PreferencesReadBackByPlistlib)
{
    auto cell = make();
    // Choosing a weekday also removes the month day, which the script checks, since a cycle is of
    // one kind at a time.
    cell->setWeekdayForCycle(4);
    cell->setCycleQuota(kBig);
    cell->setCycleAdjustment(12345);
    // The script reads the file itself, so pending changes have to be on disk first.
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    QProcess python;
    // A reader independent of this code checks the types in the file. Python treats 2 and 2.0 as
    // equal, hence the separate float check on the version. A failed assert gives a non-zero exit
    // code and prints the dictionary to stderr. Needs python3 on the path.
    python.start("python3", {"-c", R"(
import plistlib, sys, datetime
d = plistlib.load(open(sys.argv[1], 'rb'))['BillCycle Cell Data']
assert d['BilCycle Weekday'] == 4, d
assert 'BillCycle Month Day' not in d, d
assert d['BillCycle Quota'] == 2**63 + 7, d
assert d['BillCycle Adjustment'] == 12345, d
assert d['BillCycle Notify Alert 80'] == 1, d
assert isinstance(d['Date'], datetime.datetime), d
assert isinstance(d['BillCycle Reset Date'], datetime.datetime), d
assert d['Version'] == 2.0 and isinstance(d['Version'], float), d
print('ok')
)", bench.preferences()});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok");
}

TEST_F(IfaModelTest, MalformedPreferencesGiveDefaultsAndAreKeptAside)
{
    auto cell = make();
    // A value that differs from the defaults, so its absence later shows that nothing of the old
    // settings survived.
    cell->setCycleQuota(777);
    UsageBench::restartProgram();
    // Cut off before the value, with its elements left open, so it does not parse as XML.
    const QByteArray junk = "<?xml version=\"1.0\"?><plist><dict><key>BillCycle Cell Data</key>";
    {
        QFile f(bench.preferences());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(junk);
    }
    auto again = make();
    EXPECT_EQ(again->monthDayForCycle(), 1);
    EXPECT_FALSE(again->quotaForCycle());
    // The defaults were written; the unreadable file stays beside them.
    QFile aside(bench.preferences() + ".bad");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), junk);
    UsageBench::restartProgram();
    // After another restart the settings come from the rewritten file, which shows that it is
    // readable again.
    EXPECT_TRUE(UserDefaults::standard().dictionaryForKey("BillCycle Cell Data"));
}

TEST_F(IfaModelTest, InterruptedPreferencesWriteLeavesThePreviousFile)
{
    auto cell = make();
    cell->setCycleQuota(1000);
    QFile file(bench.preferences());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Makes the next write far larger than the limit below allows: 20,000 characters against 2,048
    // bytes of headroom over the old file.
    UserDefaults::standard().setObject(QString(20000, 'x'), "Filler");
    {
        FileSizeLimit limit(before.size() + 2048);
        ASSERT_TRUE(limit.ok());
        // The setter saves at once and runs into the limit partway. Writing over the file in place
        // would already have destroyed the old contents by then.
        cell->setCycleQuota(2000);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(cell->quotaForCycle(), 2000u); // kept in memory, written by the next save
    UserDefaults::standard().removeObjectForKey("Filler");
    // Any later setter saves the settings as a whole, so the quota that failed to reach the disk
    // goes out along with this adjustment.
    cell->setCycleAdjustment(1);
    UsageBench::restartProgram();
    EXPECT_EQ(make()->quotaForCycle(), 2000u);
}

} // namespace quovan
