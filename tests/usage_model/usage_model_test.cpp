// The whole usage model: samples through scripted counters, a real store
// file and preferences, a fixed clock.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kernel/Reachability.h"
#include "platform/services/BackgroundFetch.h"
#include "platform/services/NotificationCenter.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quovan {

namespace {

QStringList g_log;
void captureLog(const QString& line) { g_log.append(line); }

class UsageModelTest : public ::testing::Test {
protected:
    UsageBench bench;

    void SetUp() override { g_log.clear(); }
    void TearDown() override
    {
        setLogSinkForTesting(nullptr);
        QuovanStore::setFailureHandler({});
    }

    static QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }
    static std::optional<QDateTime> previousReboot()
    {
        return UserDefaults::standard().dateForKey("Previous Reboot Date");
    }
    void addHistoryRow(qint64 ageSeconds)
    {
        auto row = QuovanStore::context()->insertNewObject("History");
        row->setValue(bench.now().addSecs(-ageSeconds), "timeStamp");
        row->setValue(QVariant::fromValue<quint64>(quint64(ageSeconds)), "CellIn");
    }
};

struct RecordingView : QuovanActiveView {
    std::vector<bool> calls;
    void viewWillAppear(bool animated) override { calls.push_back(animated); }
};

} // namespace

TEST_F(UsageModelTest, FirstRunStoresNowAndTheNextBootIsARestart)
{
    bench.setCounts(1000, 100, 0, 0);
    model().update();
    ASSERT_TRUE(previousReboot());
    EXPECT_EQ(*previousReboot(), bench.now());
    model().update();
    bench.setCounts(1500, 150, 0, 0);
    model().update();
    EXPECT_EQ(model().cell().totalBytesForCycle(), 550u);

    // Boots 99 and 100 seconds after the stored moment.
    const QDateTime stored = *previousReboot();
    bench.advance(3600);
    bench.setBootTime(stored.addSecs(99));
    UsageBench::restartProgram();
    EXPECT_FALSE(model().checkForDeviceReboot());
    UsageBench::restartProgram();
    bench.setBootTime(stored.addSecs(100));
    bench.setCounts(40, 4, 0, 0);
    model().update();
    EXPECT_EQ(*previousReboot(), bench.now());
    EXPECT_EQ(model().cell().inBytesForCycle(), 540u);
    EXPECT_EQ(model().cell().outBytesForCycle(), 54u);
    model().update(); // the same boot is no restart again
    EXPECT_EQ(model().cell().totalBytesForCycle(), 594u);
}

TEST_F(UsageModelTest, NothingIsFedBeforeTheFirstGoodReading)
{
    bench.setCounts(900000, 90000, 5000, 500);
    bench.setReadResult(CounterQueryFailed);
    model().update();
    model().updateHistory();
    EXPECT_TRUE(model().getHistory().empty());
    bench.setReadResult(CounterReadOk);
    model().update();
    EXPECT_EQ(model().cell().totalBytesForCycle(), 0u);
    model().counters().addCounterForInterface(InterfaceWifi);
    EXPECT_EQ(model().counters().getStartIn(), 5000u);
    bench.setCounts(900100, 90010, 5000, 500);
    model().update();
    EXPECT_EQ(model().cell().totalBytesForCycle(), 110u);
    // A failed read later keeps the previous counts.
    bench.setReadResult(CounterQueryFailed);
    bench.setCounts(0, 0, 0, 0);
    model().update();
    EXPECT_EQ(model().cell().totalBytesForCycle(), 110u);
}

TEST_F(UsageModelTest, RollOverReadsTheCountersAgain)
{
    bench.setCounts(100, 0, 100, 0);
    model().update();
    const int before = bench.reads();
    model().update();
    EXPECT_EQ(bench.reads() - before, 1);
    // Past the cellular reset date: one more read before Wi-Fi and the counters.
    bench.setNow(model().cell().billingCycleEndDate().addSecs(1));
    const int rolled = bench.reads();
    model().update();
    EXPECT_EQ(bench.reads() - rolled, 3); // cellular and Wi-Fi both rolled over
    model().update();
    EXPECT_EQ(bench.reads() - rolled, 4);
}

TEST_F(UsageModelTest, ReachabilityMarksTheActiveInterface)
{
    struct Case {
        int status;
        bool cell, wifi;
    } cases[] = {{ReachableViaWiFi, false, true}, {ReachableViaWWAN, true, false}, {NotReachable, false, false}, {7, false, false}};
    for (const Case& c : cases) {
        bench.setReachability(c.status);
        model().update();
        EXPECT_EQ(model().cell().isActive(), c.cell) << c.status;
        EXPECT_EQ(model().wifi().isActive(), c.wifi) << c.status;
    }
}

TEST_F(UsageModelTest, BadgeFollowsTheChosenInterface)
{
    bench.setCounts(0, 0, 0, 0);
    model().update();
    model().cell().setCycleQuota(1000);
    bench.setCounts(995, 0, 0, 0);
    struct Case {
        qint64 choice;
        int badge;
    } cases[] = {{1, 100}, {2, 0}, {0, 0}, {5, 0}};
    for (const Case& c : cases) {
        UserDefaults::standard().setInteger(c.choice, "Display Badge");
        model().updateHistory();
        EXPECT_EQ(NotificationCenter::shared().applicationIconBadgeNumber(), c.badge) << c.choice;
    }
    bench.setCounts(1500, 0, 0, 0);
    UserDefaults::standard().setInteger(1, "Display Badge");
    model().updateLastRun();
    EXPECT_EQ(NotificationCenter::shared().applicationIconBadgeNumber(), 150);
    EXPECT_EQ(model().cell().totalBytesSinceLastRun(), 0u);
}

TEST_F(UsageModelTest, HistoryRowsAndThePurgeAtStartUp)
{
    constexpr qint64 day = 86400;
    for (qint64 age : {40 * day, 38 * day, 36 * day, day})
        addHistoryRow(age);
    ASSERT_TRUE(QuovanStore::context()->save());
    UsageBench::restartProgram();
    bench.setCounts(11, 12, 13, 14);
    model().updateAppDidBecomeActive(); // the sample's saves commit the purge
    UsageBench::restartProgram();
    const auto rows = model().getHistory();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->valueForKey("CellIn").value<quint64>(), quint64(36 * day));
    EXPECT_EQ(rows[1]->valueForKey("CellIn").value<quint64>(), quint64(day));
    EXPECT_EQ(rows[2]->valueForKey("WifiOut").value<quint64>(), 14u);
    EXPECT_EQ(rows[2]->valueForKey("rebootDate").toDateTime(), model().rebootDate());
    EXPECT_EQ(model().getHistoryDescending().front()->valueForKey("timeStamp"), rows[2]->valueForKey("timeStamp"));
    // Past the start's first reading (its own row) the timer writes no row.
    model().timerUpdate();
    ASSERT_EQ(model().getHistory().size(), 4u);
    model().timerUpdate();
    EXPECT_EQ(model().getHistory().size(), 4u);
}

// One row at the first good reading of every start, whichever entry point
// takes it (a fetch or a lifecycle event then writes no second one); none
// before it, none from later timed samples.
TEST_F(UsageModelTest, EachStartWritesARowAtItsFirstGoodReading)
{
    using Entry = void (QuovanUsageModel::*)();
    for (const auto& [name, entry] : {std::pair<const char*, Entry>{"timer", &QuovanUsageModel::timerUpdate},
                                      {"fetch", &QuovanUsageModel::updateHistory},
                                      {"background", &QuovanUsageModel::updateLastRun},
                                      {"graph", &QuovanUsageModel::updateAppDidBecomeActive}}) {
        SCOPED_TRACE(name);
        UsageBench::restartProgram();
        const size_t before = model().getHistory().size();
        bench.setReadResult(CounterQueryFailed);
        model().update();
        EXPECT_EQ(model().getHistory().size(), before);
        bench.setReadResult(CounterReadOk);
        bench.setCounts(700, 70, 7000, before);
        (model().*entry)();
        const auto rows = model().getHistory();
        ASSERT_EQ(rows.size(), before + 1);
        EXPECT_EQ(rows.back()->valueForKey("WifiIn").value<quint64>(), 7000u);
        bench.advance(30);
        model().timerUpdate();
        EXPECT_EQ(model().getHistory().size(), before + 1);
    }
}

TEST_F(UsageModelTest, ResetAllDataKeepsSettingsAndDropsUsage)
{
    bench.setCounts(100, 10, 100, 10);
    model().update();
    model().cell().setCycleQuota(5000);
    model().cell().setCycleAdjustment(300);
    model().counters().addCounterForInterface(InterfaceCellular);
    model().updateHistory();
    bench.setCounts(400, 20, 100, 10);
    model().update();
    model().resetAllData();
    EXPECT_EQ(model().cell().totalBytesForCycle(), 0u);
    EXPECT_FALSE(model().cell().adjustmentForCycle());
    EXPECT_EQ(model().cell().quotaForCycle(), 5000u);
    EXPECT_TRUE(model().getHistory().empty());
    EXPECT_EQ(model().counters().count(), 0);
    UsageBench::restartProgram();
    EXPECT_EQ(model().counters().count(), 0); // the file holds none
}

TEST_F(UsageModelTest, ResetAllDefaultsRecomputesBothCycles)
{
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin"));
    bench.setNow(Calendar::dateFromComponents(2024, 3, 13, 10));
    model().update();
    for (QuovanIfaModel* ifa : {&model().cell(), &model().wifi()}) {
        ifa->setWeekdayForCycle(2);
        ifa->updateCycleDates(std::nullopt);
    }
    EXPECT_TRUE(model().ifaDatesSync());
    model().wifi().setMonthDayForCycle(15);
    model().wifi().updateCycleDates(std::nullopt);
    EXPECT_FALSE(model().ifaDatesSync()); // answered from the current dates
    model().resetAllDefaults();
    for (QuovanIfaModel* ifa : {&model().cell(), &model().wifi()}) {
        EXPECT_EQ(ifa->monthDayForCycle(), 1);
        EXPECT_FALSE(ifa->weekdayForCycle());
        EXPECT_EQ(ifa->billingCycleStartDate(), Calendar::dateFromComponents(2024, 3, 1));
        EXPECT_EQ(ifa->billingCycleEndDate(), Calendar::dateFromComponents(2024, 4, 1));
    }
    EXPECT_TRUE(model().ifaDatesSync());
}

TEST_F(UsageModelTest, TimerRefreshesTheRegisteredScreen)
{
    EXPECT_EQ(model().timer().interval(), 30000);
    EXPECT_TRUE(model().timer().isActive());
    auto view = std::make_shared<RecordingView>();
    model().setActiveView(view);
    model().timerUpdate();
    ASSERT_EQ(view->calls.size(), 1u);
    EXPECT_FALSE(view->calls[0]);
    model().setActiveView(nullptr);
    model().timerUpdate();
    EXPECT_EQ(view->calls.size(), 1u);
}

TEST_F(UsageModelTest, BackgroundFetchIntervalOnlyWithMonitoringOn)
{
    model();
    EXPECT_FALSE(minimumBackgroundFetchInterval());
    UsageBench::restartProgram();
    UserDefaults::standard().setBool(true, "Background Monitoring");
    model();
    EXPECT_EQ(minimumBackgroundFetchInterval(), 15.0);
}

TEST_F(UsageModelTest, InterfaceThatDisappearsAndComesBack)
{
    bench.setCounts(0, 0, 1000, 100);
    model().update();
    bench.setCounts(0, 0, 4000, 400);
    model().update();
    bench.setWifiPresent(false); // gone: its counts stay as last seen
    bench.setCounts(0, 0, 0, 0);
    model().update();
    EXPECT_EQ(model().wifi().totalBytesForCycle(), 3300u);
    bench.setWifiPresent(true); // back, counting from zero
    bench.setCounts(0, 0, 250, 25);
    model().update();
    EXPECT_EQ(model().wifi().totalBytesForCycle(), 3575u);
}

// Wi-Fi 5000/500 then 6000/600; a restart in the same boot whose first
// reading does not list Wi-Fi; Wi-Fi back at 6500/650.
TEST_F(UsageModelTest, AnInterfaceMissingAfterARestartIsNotCountedTwice)
{
    bench.setCounts(0, 0, 5000, 500);
    model().updateHistory();
    model().counters().addCounterForInterface(InterfaceWifi);
    ASSERT_TRUE(model().counters().saveData());
    bench.setCounts(0, 0, 6000, 600);
    model().updateLastRun();
    ASSERT_EQ(model().wifi().totalBytesForCycle(), 1100u);

    UsageBench::restartProgram();
    bench.setWifiPresent(false);
    bench.setCounts(0, 0, 0, 0);
    model().updateHistory();
    model().updateLastRun();
    EXPECT_EQ(model().wifi().totalBytesForCycle(), 1100u) << "the last stored sample, not a fall";
    const auto rows = model().getHistory();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[2]->valueForKey("WifiIn").isValid()) << "the row has no Wi-Fi count";
    EXPECT_EQ(rows[2]->valueForKey("CellIn").value<quint64>(), 0u);

    bench.setWifiPresent(true);
    bench.setCounts(0, 0, 6500, 650);
    model().updateHistory();
    EXPECT_EQ(model().wifi().totalBytesForCycle(), 1650u);
    EXPECT_EQ(model().wifi().totalBytesSinceLastRun(), 550u) << "no last run of 0 was stored";
    model().counters().setSelected(0);
    EXPECT_EQ(model().counters().usedTotal(), 1650u);
    const auto days = model().buildDayHistory(&model().wifi());
    ASSERT_TRUE(days);
    ASSERT_EQ(days->size(), 1u);
    EXPECT_EQ(days->back().usedIn, 1500u);
    EXPECT_EQ(days->back().usedOut, 150u);

    // The same after one more restart with Wi-Fi listed from the start.
    UsageBench::restartProgram();
    bench.setCounts(0, 0, 6600, 660);
    model().update();
    EXPECT_EQ(model().wifi().totalBytesForCycle(), 1760u);
    model().counters().setSelected(0);
    EXPECT_EQ(model().counters().usedTotal(), 1760u);
}

// A first run whose readings do not list Wi-Fi yet: its first count is the
// base, for the cycle and for a counter made meanwhile.
TEST_F(UsageModelTest, AnInterfaceThatAppearsLateStartsFromItsFirstCount)
{
    bench.setWifiPresent(false);
    bench.setCounts(100, 10, 0, 0);
    model().updateHistory();
    model().counters().addCounterForInterface(InterfaceWifi);
    EXPECT_FALSE(model().counters().getStartIn()) << "no base before the first count";
    EXPECT_EQ(model().counters().usedTotal(), 0u);
    bench.setWifiPresent(true);
    bench.setCounts(100, 10, 70000, 7000);
    model().updateHistory();
    bench.setCounts(100, 10, 70300, 7030);
    model().updateHistory();
    EXPECT_EQ(model().wifi().totalBytesForCycle(), 330u);
    model().counters().setSelected(0);
    EXPECT_EQ(model().counters().getStartIn(), 70000u);
    EXPECT_EQ(model().counters().usedTotal(), 330u);
    const auto days = model().buildDayHistory(&model().wifi());
    ASSERT_TRUE(days);
    EXPECT_EQ(days->back().total, 330u);
    EXPECT_EQ(model().buildDayHistory(&model().cell())->back().total, 0u);
}

TEST_F(UsageModelTest, ClockSteppedBackAndBootInTheFuture)
{
    // A boot time ahead of the clock is handled once, not at every sample.
    bench.setBootTime(bench.now().addSecs(600));
    bench.setCounts(100, 0, 0, 0);
    model().update();
    bench.setCounts(300, 0, 0, 0);
    model().update();
    model().update();
    EXPECT_EQ(model().cell().inBytesForCycle(), 200u);

    // The clock steps back a day; a restart then goes unrecognised, but the
    // counters that started again lose nothing.
    bench.advance(-86400);
    bench.setBootTime(bench.now().addSecs(-60));
    UsageBench::restartProgram();
    bench.setCounts(50, 0, 0, 0);
    model().update();
    EXPECT_EQ(model().cell().inBytesForCycle(), 250u);
    // The cycle still holds now, and the stored reset date lies ahead: no roll-over.
    EXPECT_LE(model().cell().billingCycleStartDate(), bench.now());
    EXPECT_FALSE(model().cell().isNextBillingUpdate());
}

TEST_F(UsageModelTest, StoreThatIsNotADatabase)
{
    QFile f(QuovanStore::storePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray junk(4096, 'x');
    f.write(junk);
    f.close();
    setLogSinkForTesting(captureLog);
    QString message;
    QuovanStore::setFailureHandler([&](const QString& m) { message = m; });
    const auto context = QuovanStore::context();
    ASSERT_NE(context, nullptr);
    EXPECT_NE(context->path(), QuovanStore::storePath());
    EXPECT_TRUE(message.contains("Quovan.sqlite"));
    ASSERT_FALSE(g_log.isEmpty());
    EXPECT_TRUE(g_log.front().startsWith("Unresolved error ")) << g_log.front().toStdString();
    // The user's file is left as it was.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);
    // A handler that returns leaves the models working in memory.
    bench.setCounts(10, 10, 10, 10);
    model().updateHistory();
    bench.setCounts(15, 10, 10, 10);
    model().updateHistory();
    EXPECT_EQ(model().cell().totalBytesForCycle(), 5u);
    EXPECT_EQ(model().getHistory().size(), 2u);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);
}

TEST_F(UsageModelTest, StoreFailureEndsTheProcessByDefault)
{
    QFile f(QuovanStore::storePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EXIT(QuovanStore::context(), ::testing::ExitedWithCode(1), "cannot open the usage store");
}

} // namespace quovan
