// The application delegate in this process: launch into the tab bar, the
// lifecycle events it passes on, the notification alert, background fetches
// and the save at termination.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/NotificationCenter.h"
#include "platform/services/RatingPrompt.h"
#include "platform/services/Resources.h"
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/UsageFixture.h"
#include "usage/app/QuovanAppDelegate.h"
#include "usage/app/QuovanNavCntl.h"
#include "usage/app/QuovanStoryboards.h"
#include "usage/app/TarvikTabBarCntrl.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanSummaryVC.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Global because captureLog is a free function that knows no fixture. Each LaunchedApp empties it,
// so the lines belong to the current test.
QStringList g_log;
void captureLog(const QString& line) { g_log << line; }

// Construction prepares the process and launch() starts the app. The gap between them is where a
// test stores settings or moves the clock, so that the launch already sees them. The bench is
// declared first and so outlives the delegate.
struct LaunchedApp {
    UsageBench bench;
    std::shared_ptr<QuovanAppDelegate> delegate = std::make_shared<QuovanAppDelegate>();
    UIApplication* app = UIApplication::sharedApplication();
    bool launched = false;

    explicit LaunchedApp(int idiom = UIUserInterfaceIdiomPhone)
    {
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
        // A launch of an earlier test may have started it, and made the
        // default tracker (the first one made) with another identifier.
        CrashReporter::sharedReporter().resetForTesting();
        Analytics::sharedInstance().resetForTesting();
        // The order is cell in, cell out, Wi-Fi in, Wi-Fi out. Later checks rely on these values,
        // such as 1000 for CellIn and 500 for WifiOut.
        bench.setCounts(1000, 100, 5000, 500);
        g_log.clear();
        setLogSinkForTesting(captureLog);
    }
    void launch()
    {
        // The storyboards are registered first, because launch() is given just the name of the
        // main one.
        QuovanStoryboards::registerAll();
        launched = app->launch(delegate, QuovanStoryboards::mainStoryboardName());
        settle();
    }
    // The app is reset while the delegate and the bench still exist, as members go after this
    // body. The log sink is removed last, so lines written during the reset still have somewhere
    // to go.
    ~LaunchedApp()
    {
        app->resetForTesting();
        settle();
        setLogSinkForTesting(nullptr);
    }
    // Null when the delegate has no window yet or when its root is some other controller.
    TarvikTabBarCntrl* tabs() const
    {
        return delegate->window() ? dynamic_cast<TarvikTabBarCntrl*>(delegate->window()->rootViewController()) : nullptr;
    }
    size_t historyRows() { return QuovanUsageModel::defaultModel().getHistory().size(); }
};

// The parameter is the idiom together with the name of the storyboard that the speed test tab must
// come from.
class LaunchByIdiom : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(LaunchByIdiom, TabsAreTheSummaryStackAndTheIdiomsSpeedTest)
{
    LaunchedApp a(GetParam().first);
    a.launch();
    EXPECT_TRUE(a.launched);
    TarvikTabBarCntrl* tabs = a.tabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->viewControllers().size(), 2u);

    auto* usage = dynamic_cast<QuovanNavCntl*>(tabs->viewControllers()[0].get());
    ASSERT_NE(usage, nullptr);
    // Uses the first controller of the stack, where the summary sits whatever may be pushed over
    // it.
    auto* summary = dynamic_cast<QuovanSummaryVC*>(usage->viewControllers().front().get());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->managedObjectContext(), QuovanStore::context()) << "the summary holds the delegate's one context";
    EXPECT_EQ(a.delegate->managedObjectContext(), QuovanStore::context());

    UIViewController* speed = tabs->viewControllers()[1].get();
    ASSERT_NE(speed->storyboard(), nullptr);
    // Both idioms share the title and the icon, so the storyboard's name is what tells the phone's
    // speed test from the pad's.
    EXPECT_EQ(speed->storyboard()->name(), QString::fromLatin1(GetParam().second));
    EXPECT_EQ(speed->tabBarItem()->title(), QStringLiteral("Speed Test"));
    EXPECT_FALSE(speed->tabBarItem()->image().isNull());
    EXPECT_EQ(speed->tabBarItem()->image(), UIImage::imageNamed(QStringLiteral("TabSpeedTestIcon.png")));
    EXPECT_EQ(tabs->tabBar()->titleAt(1), QStringLiteral("Speed Test"));

    const QImage shot = grabView(a.delegate->window());
    saveScreenshotIfAsked(shot, QStringLiteral("launched_%1").arg(GetParam().second));
    EXPECT_FALSE(isBlankImage(shot));
    EXPECT_EQ(UIApplication::sharedApplication()->keyWindow(), a.delegate->window());
    EXPECT_TRUE(a.delegate->window()->isVisible());

    // Launch made the model through the summary and sampled; the first good
    // reading of the start is its one row.
    EXPECT_GE(a.bench.reads(), 2) << "the summary's first load and becoming active";
    EXPECT_EQ(a.historyRows(), 1u);
}

// The suite names its cases "Phone" and "Pad" itself, because GoogleTest allows just letters,
// digits and underscores in them and the storyboard names contain a hyphen.
INSTANTIATE_TEST_SUITE_P(Idioms, LaunchByIdiom,
                         ::testing::Values(std::pair{int(UIUserInterfaceIdiomPhone), "TarvikLibMeter-iPhone"},
                                           std::pair{int(UIUserInterfaceIdiomPad), "TarvikLibMeter-iPad"}),
                         [](const auto& info) { return std::string(info.param.first == UIUserInterfaceIdiomPad ? "Pad" : "Phone"); });

TEST(AppDelegate, ServicesAreConfiguredFromSettingsThatNeverReachTheLog)
{
    LaunchedApp a;
    const QString apiKey = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const QString trackingId = QStringLiteral("UA-424242-7");
    const QString appId = QStringLiteral("987654321");
    UserDefaults& d = UserDefaults::standard();
    // All three are stored before launch(), since the services are configured during it.
    d.setObject(apiKey, CrashReporter::apiKeySettingKey());
    d.setObject(trackingId, Analytics::trackingIdSettingKey());
    d.setObject(appId, RatingPrompt::appIdSettingKey());
    // Puts the reporter's marker in the bench's own folder before it starts, so the run neither
    // finds nor leaves one elsewhere.
    CrashReporter::sharedReporter().setMarkerFolderForTesting(a.bench.dataHome());
    a.launch();

    EXPECT_TRUE(CrashReporter::sharedReporter().isStarted());
    Analytics& analytics = Analytics::sharedInstance();
    EXPECT_TRUE(analytics.tracksUncaughtExceptions());
    EXPECT_DOUBLE_EQ(analytics.dispatchInterval(), 30.0);
    ASSERT_NE(analytics.defaultTracker(), nullptr);
    EXPECT_EQ(analytics.defaultTracker()->trackingId(), trackingId);
    EXPECT_EQ(RatingPrompt::shared().counts().uses, 2) << "launch and becoming active each count a use";

    // Some life: a fetch, the background, a notification.
    a.delegate->performFetchWithCompletionHandler(a.app, {});
    a.delegate->applicationDidEnterBackground(a.app);
    NotificationCenter::shared().presentLocalNotificationNow({QStringLiteral("Cycle reset"), {}, {}, {}});
    // The log has been captured since the fixture was built, so this covers the launch as well as
    // the events above. Each line is searched for each of the three values.
    for (const QString& line : g_log)
        for (const QString& secret : {apiKey, trackingId, appId})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

TEST(AppDelegate, CrashReporterWithoutAValidKeyStaysOff)
{
    LaunchedApp a;
    // The key is present but malformed. The reporter refuses it, and the launch must carry on
    // regardless.
    UserDefaults::standard().setObject(QStringLiteral("not-a-key"), CrashReporter::apiKeySettingKey());
    CrashReporter::sharedReporter().setMarkerFolderForTesting(a.bench.dataHome());
    a.launch();
    EXPECT_TRUE(a.launched) << "its answer is not used";
    EXPECT_FALSE(CrashReporter::sharedReporter().isStarted());
}

TEST(AppDelegate, LocalNotificationShowsItsBodyUnchangedAndTakesASample)
{
    LaunchedApp a;
    a.launch();
    // Both baselines are taken after the launch, which samples and writes a row itself; the checks
    // below count just what the notification adds.
    const int reads = a.bench.reads();
    const size_t rows = a.historyRows();
    // Percent signs (the quota alert doubles its own), markup and a format
    // directive must come through as text.
    const QString body = QStringLiteral("You have used 80%% of your <b>1 GB</b> quota %@ %s %n");
    NotificationCenter::shared().presentLocalNotificationNow({body, QStringLiteral("Open"), {}, {}});
    settle();

    const auto alerts = UIAlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), QStringLiteral("Notification"));
    // Compared as a whole: "80%%" must keep both percent signs, and neither the tags nor the
    // directives may be interpreted.
    EXPECT_EQ(alerts[0]->message(), body);
    ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), QStringLiteral("OK"));
    // With no delegate, tapping OK has nobody to inform and simply closes the alert.
    EXPECT_EQ(alerts[0]->delegate(), nullptr);
    EXPECT_EQ(a.bench.reads(), reads + 1);
    EXPECT_EQ(a.historyRows(), rows) << "a notification writes no row";

    alerts[0]->userTappedButtonAtIndex(0);
    EXPECT_TRUE(UIAlertView::visibleAlertViews().empty());
}

TEST(AppDelegate, BackgroundFetchSamplesWritesARowAndAlwaysReportsNewData)
{
    LaunchedApp a;
    a.launch();
    for (int round = 0; round < 2; ++round) { // the second with nothing new to count
        // A new optional for each round, so an answer left from the first cannot pass for the
        // second. It is checked without a settle() in between, which proves that the handler runs
        // inside the call.
        std::optional<UIBackgroundFetchResult> result;
        a.delegate->performFetchWithCompletionHandler(a.app, [&](UIBackgroundFetchResult r) { result = r; });
        ASSERT_TRUE(result.has_value()) << "called before the handler returns";
        EXPECT_EQ(*result, UIBackgroundFetchResultNewData);
        // The launch left one row, so round 0 ends with 2 and round 1 with 3, even though the
        // counters did not move.
        EXPECT_EQ(a.historyRows(), size_t(round + 2)) << "after the start's row";
    }
    auto rows = QuovanUsageModel::defaultModel().getHistory();
    // The rows hold the counter readings and not the growth since the row before: the last one
    // still says 1000 and 500 after a round without traffic.
    EXPECT_EQ(rows.back()->valueForKey(QStringLiteral("CellIn")).toULongLong(), 1000u);
    EXPECT_EQ(rows.back()->valueForKey(QStringLiteral("WifiOut")).toULongLong(), 500u);
}

TEST(AppDelegate, AFetchBeforeAnyScreenLoadedMakesTheModel)
{
    // launch() is deliberately left out, so the fetch is the first to ask for the model. The
    // single row is then the fetch's own.
    LaunchedApp a; // a launch into the background: no window has shown a screen yet
    std::optional<UIBackgroundFetchResult> result;
    a.delegate->performFetchWithCompletionHandler(a.app, [&](UIBackgroundFetchResult r) { result = r; });
    EXPECT_EQ(result, UIBackgroundFetchResultNewData);
    EXPECT_EQ(a.historyRows(), 1u);
    EXPECT_GT(a.bench.reads(), 0);
}

TEST(AppDelegate, BackgroundAndActiveFollowTheWindow)
{
    LaunchedApp a;
    a.launch();
    ASSERT_EQ(a.app->applicationState(), UIApplicationStateActive);
    // The cell counts rise by 3000 + 300 before the window hides. A last-run total of 0 afterwards
    // can then come just from storing the new counts, not from a lack of traffic.
    a.bench.setCounts(4000, 400, 9000, 900);
    a.delegate->window()->hide(); // the background
    settle();
    EXPECT_EQ(a.app->applicationState(), UIApplicationStateBackground);
    EXPECT_EQ(a.historyRows(), 2u) << "the start's row and the background's";
    // The reference is kept for the check after the window returns, so both checks look at the
    // same interface model.
    QuovanIfaModel& cell = QuovanUsageModel::defaultModel().cell();
    EXPECT_EQ(cell.totalBytesSinceLastRun(), 0u) << "the last-run counts were just stored";
    // The first launch turned "Background Monitoring" on: fetches run while hidden.
    EXPECT_TRUE(a.app->lifecycle().isFetchTimerRunning());

    const int reads = a.bench.reads();
    a.bench.setCounts(4500, 450, 9000, 900);
    a.delegate->window()->show();
    a.app->lifecycle().windowActivated(); // no window manager offscreen
    settle();
    EXPECT_EQ(a.app->applicationState(), UIApplicationStateActive);
    EXPECT_GT(a.bench.reads(), reads);
    // Counted from what was stored on hiding: (4500 + 450) - (4000 + 400) = 550. The Wi-Fi counts
    // stay as they were and play no part.
    EXPECT_EQ(cell.totalBytesSinceLastRun(), 550u);
    EXPECT_TRUE(a.app->lifecycle().isFetchTimerRunning()) << "shown as well";
}

// With "Background Monitoring" on, shown or hidden: the 30-second sampling
// goes on, and a fetch writes a "History" row at each quarter hour of the
// clock (the bench starts at 12:00 and 12:07:30).
class FetchRows : public ::testing::TestWithParam<bool> {};

TEST_P(FetchRows, AFetchWritesARowAtEveryQuarterHourOfTheClock)
{
    const bool hidden = GetParam();
    for (const int offset : {0, 450}) {
        SCOPED_TRACE(offset);
        LaunchedApp a;
        // The clock is moved before the launch, so the start's row is stamped 12:00 in one round
        // and 12:07:30 in the other.
        a.bench.advance(offset);
        a.launch();
        if (hidden)
            a.delegate->window()->hide();
        settle();
        ASSERT_EQ(a.app->applicationState(), hidden ? UIApplicationStateBackground : UIApplicationStateActive);
        const QTimer& sampling = QuovanUsageModel::defaultModel().timer();
        EXPECT_TRUE(sampling.isActive());
        EXPECT_EQ(sampling.interval(), 30000);
        // The start's row, and the one written on hiding if there is one, are part of this
        // baseline.
        const size_t rows = a.historyRows();
        const int reads = a.bench.reads();
        const QDateTime launched = a.bench.now();
        // Each pair is the seconds to advance and the rows added in total so far, not by that
        // step. With offset 450 the steps are 449, 1, 899 and 1, which reach 12:14:59, 12:15:00,
        // 12:29:59 and 12:30:00. A row must be missing one second before the quarter and present
        // on it.
        for (const auto& [seconds, added] : {std::pair{900 - offset - 1, 0u}, {1, 1u}, {15 * 60 - 1, 1u}, {1, 2u}}) {
            a.bench.advance(seconds);
            // Moving the bench's clock does not make a real timer fire, so the check for a due
            // fetch is called by hand.
            a.app->lifecycle().fetchIfDue();
            settle();
            EXPECT_EQ(a.historyRows(), rows + added) << seconds;
        }
        const auto stored = QuovanUsageModel::defaultModel().getHistory();
        ASSERT_GE(stored.size(), 2u);
        // Undoing the offset gives 12:00 in both rounds. The last two rows must be stamped 12:15
        // and 12:30, so the schedule follows the clock and not the time of launch.
        const QDateTime start = launched.addSecs(-offset);
        EXPECT_EQ(stored[stored.size() - 2]->valueForKey(QStringLiteral("timeStamp")).toDateTime(), start.addSecs(900));
        EXPECT_EQ(stored.back()->valueForKey(QStringLiteral("timeStamp")).toDateTime(), start.addSecs(1800));
        EXPECT_GT(a.bench.reads(), reads) << "each fetch samples first";
    }
}

INSTANTIATE_TEST_SUITE_P(Window, FetchRows, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Hidden" : "Shown"); });

// 35 MB on a first launch, then the graph opens (it writes a row as it
// loads): the day history shows them, counted from the start's own row.
TEST(AppDelegate, AFirstRunsTrafficIsInItsDayHistory)
{
    LaunchedApp a;
    // The Wi-Fi counters already stand at 5000 and 500 when the app starts. This earlier traffic
    // must not appear in the history.
    a.bench.setCounts(0, 0, 5000, 500);
    a.launch();
    // Ten minutes from 12:00 stays short of the next quarter hour, so no scheduled fetch is
    // involved in the second row.
    a.bench.advance(600);
    a.bench.setCounts(0, 0, 5000 + 35000000, 500 + 110000);
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    m.updateAppDidBecomeActive();
    const auto days = m.recentDayHistory(&m.wifi());
    ASSERT_TRUE(days.has_value()) << "two rows";
    ASSERT_EQ(days->size(), 1u);
    // The difference of the two rows: 35005000 - 5000 = 35000000 in, and likewise 110500 - 500 =
    // 110000 out.
    EXPECT_EQ(days->front().usedIn, 35000000u);
    EXPECT_EQ(days->front().usedOut, 110000u);
}

// A run of 30 hours with the window shown all along, across a cycle's start
// at midnight, sampled every 5 minutes, with an adjustment made on the way:
// the day history of the cycle's days adds up to the cycle's total less the
// adjustment, to within one sample interval's traffic.
TEST(AppDelegate, ShownThroughARunTheDayHistoryAddsUpToTheCycleLessItsAdjustment)
{
    // The Marquesas are nine and a half hours behind UTC and Berlin is ahead of it, so local
    // midnight falls on a half hour of UTC in one case and on a full hour in the other. Days and
    // quarter hours must come out right in both.
    for (const char* zoneName : {"Pacific/Marquesas", "Europe/Berlin"}) {
        SCOPED_TRACE(zoneName);
        const QTimeZone zone(zoneName);
        LaunchedApp a;
        Calendar::setTimeZoneForTesting(zone);
        // The start at 21:00 puts the cycle's beginning three hours into the run, which ends at
        // 03:00 on 2 January. The history thus spans three calendar days, one of them before the
        // cycle.
        a.bench.setNow(QDateTime(QDate(2026, 12, 31), QTime(21, 0), zone));
        // The boot time is moved along with the clock to a day before the start, which fits
        // counters that are already above zero.
        a.bench.setBootTime(a.bench.now().addDays(-1));
        ByteCount in = 10000000, out = 1000000;
        a.bench.setCounts(0, 0, in, out);
        a.launch();
        ASSERT_EQ(a.app->applicationState(), UIApplicationStateActive);
        QuovanUsageModel& m = QuovanUsageModel::defaultModel();
        // 06:00 is nine hours after the start, exactly 108 steps of five minutes. The equality
        // test in the loop relies on this: at a time between two steps the adjustment would not be
        // made at all.
        const QDateTime adjustAt(QDate(2027, 1, 1), QTime(6, 0), zone);
        constexpr ByteCount adjustment = 5000000;
        ByteCount largestStep = 0;
        for (int i = 1; i <= 30 * 12; ++i) {
            a.bench.advance(300);
            // The traffic varies from step to step, 20000 to 50000 in and 2000 to 4000 out, so
            // bytes booked to the wrong interval do not cancel out. The largest step is 54000,
            // first reached at i = 54, and becomes the tolerance of the final check.
            const ByteCount dIn = 20000 + ByteCount(i % 11) * 3000, dOut = 2000 + ByteCount(i % 5) * 500;
            in += dIn;
            out += dOut;
            largestStep = std::max(largestStep, dIn + dOut);
            a.bench.setCounts(0, 0, in, out);
            // The sample comes before the check for a due fetch, as both stand for events at the
            // same moment and the counters have just moved.
            m.timerUpdate();
            a.app->lifecycle().fetchIfDue();
            if (a.bench.now() == adjustAt)
                m.wifi().setCycleAdjustment(adjustment);
        }
        EXPECT_EQ(m.getHistory().size(), 1u + 30 * 4) << "the start's row and one each quarter hour";
        QuovanIfaModel& wifi = m.wifi();
        ASSERT_EQ(wifi.billingCycleStartDate(), QDateTime(QDate(2027, 1, 1), QTime(0, 0), zone));
        const auto days = m.buildDayHistory(&wifi);
        ASSERT_TRUE(days.has_value());
        ByteCount ofCycle = 0;
        // Leaves out 31 December, which has entries in the history but belongs to the previous
        // cycle.
        for (const DayUsageEntry& day : *days)
            if (day.date >= wifi.billingCycleStartDate())
                ofCycle += day.usedIn + day.usedOut;
        // The adjustment is part of the cycle's total but is not traffic, so no row contains it.
        // It is taken off before the two sums are compared.
        const ByteCount cycle = wifi.totalBytesForCycle() - adjustment;
        // Larger minus smaller gives the distance whichever sum is ahead, without a subtraction
        // that could fall below zero.
        EXPECT_LE(std::max(ofCycle, cycle) - std::min(ofCycle, cycle), largestStep)
            << "day history " << ofCycle << ", cycle " << cycle;
    }
}

TEST(AppDelegate, NoBackgroundFetchesWithoutTheSetting)
{
    LaunchedApp a;
    UserDefaults::standard().setBool(true, QStringLiteral("First Run")); // not a first launch
    a.launch();
    a.delegate->window()->hide();
    settle();
    EXPECT_EQ(a.app->applicationState(), UIApplicationStateBackground);
    EXPECT_FALSE(a.app->lifecycle().isFetchTimerRunning());
}

// The modification time is compared besides the content, so a file rewritten with the same bytes
// still counts as a write.
struct FileState {
    QByteArray hash;
    QDateTime modified;
    qint64 size = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

// Keyed by file name, so a comparison of two maps also catches files that were added or removed.
// Hidden files are included; subfolders are not entered.
std::map<QString, FileState> folderState(const QString& folder)
{
    std::map<QString, FileState> out;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        out[info.fileName()] = {QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256),
                                info.lastModified(), info.size()};
    }
    return out;
}

TEST(AppDelegate, TerminationWithoutChangesWritesNothing)
{
    LaunchedApp a;
    a.launch();
    a.delegate->performFetchWithCompletionHandler(a.app, {}); // something saved before
    // The test needs a context with nothing to save, since pending changes would rightly be
    // written at termination.
    ASSERT_FALSE(QuovanStore::context()->hasChanges());
    const auto before = folderState(a.bench.documents());
    // Makes sure that the store is among the files compared; two empty maps would be equal as well
    // and prove nothing.
    ASSERT_TRUE(before.count(QStringLiteral("Quovan.sqlite")));
    a.delegate->applicationWillTerminate(a.app);
    EXPECT_EQ(folderState(a.bench.documents()), before);
}

TEST(AppDelegate, TerminationSavesPendingChanges)
{
    LaunchedApp a;
    a.launch();
    ManagedObjectPtr row = QuovanStore::context()->insertNewObject(QStringLiteral("History"));
    row->setValue(a.bench.now(), QStringLiteral("timeStamp"));
    // The largest 64-bit value, 18446744073709551615, does not fit a signed 64-bit integer.
    // Reading it back shows that the store keeps the full unsigned range.
    row->setValue(QVariant::fromValue<quint64>(~quint64(0)), QStringLiteral("WifiIn"));
    a.delegate->applicationWillTerminate(a.app);
    EXPECT_FALSE(QuovanStore::context()->hasChanges());

    // Without the reset and the restart the row could be found in memory, and the test would pass
    // even if nothing had reached the file.
    a.app->resetForTesting();
    UsageBench::restartProgram(); // a later start reads the file again
    const auto rows = QuovanUsageModel::defaultModel().getHistory();
    ASSERT_EQ(rows.size(), 2u) << "with the start's row";
    // Searches all rows instead of taking the last, so the test does not depend on how the two
    // rows are ordered.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const ManagedObjectPtr& r) {
        return r->valueForKey(QStringLiteral("WifiIn")).toULongLong() == ~quint64(0);
    }));
}

// A counter change whose write did not happen (a full disk, say) is written
// at termination.
TEST(AppDelegate, TerminationWritesACounterChangeLeftUnwritten)
{
    LaunchedApp a;
    a.launch();
    QuovanCounterModel& counters = QuovanUsageModel::defaultModel().counters();
    ASSERT_TRUE(counters.addCounterForInterface(InterfaceWifi));
    // The new name goes to the counter just added, without a call to setSelected(). After the
    // restart below, counter 0 is selected explicitly before its name is read.
    counters.setName(QStringLiteral("Trip"));
    a.delegate->applicationWillTerminate(a.app);
    EXPECT_FALSE(counters.hasUnsavedChanges());

    a.app->resetForTesting();
    UsageBench::restartProgram();
    QuovanCounterModel& next = QuovanUsageModel::defaultModel().counters();
    ASSERT_EQ(next.count(), 1);
    next.setSelected(0);
    EXPECT_EQ(next.getName(), QStringLiteral("Trip"));
}

TEST(AppDelegate, FailedSaveAtTerminationIsTheLoggedStop)
{
    LaunchedApp a;
    a.launch();
    QString stopped;
    // The handler takes the place of the real stop, which would end the test process. It captures
    // a local string and is therefore removed before the test returns.
    QuovanStore::setFailureHandler([&](const QString& message) { stopped = message; });
    auto context = QuovanStore::context();
    // Enough new rows that the save has to enlarge the store file and cannot fit them into space
    // it already has.
    for (int i = 0; i < 400; ++i)
        context->insertNewObject(QStringLiteral("History"))->setValue(a.bench.now(), QStringLiteral("timeStamp"));
    {
        // The limit equals the file's present size, so any growth fails. The inner block keeps it
        // to the save alone, and the checks afterwards run without it.
        FileSizeLimit limit(QFileInfo(QuovanStore::storePath()).size());
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(a.delegate->saveContext());
    }
    QuovanStore::setFailureHandler({});
    EXPECT_FALSE(stopped.isEmpty()) << "the process is told to stop";
    // Exactly one matching line: the failure must be logged, and not repeated on the way out.
    EXPECT_TRUE(g_log.filter(QStringLiteral("Unresolved error ")).size() == 1) << g_log.join('\n').toStdString();
}

// Each screen decides its own orientations through both containers.
class OrientationVC : public UIViewController {
public:
    explicit OrientationVC(int mask, int preferred) : mask_(mask), preferred_(preferred) {}
    int supportedInterfaceOrientations() override { return mask_; }
    int preferredInterfaceOrientationForPresentation() override { return preferred_; }

private:
    int mask_, preferred_;
};

TEST(AppContainers, OrientationsComeFromTheSelectedTabsTopScreen)
{
    // The three screens have different masks, so each expected value below can come from just one
    // of them.
    auto portrait = std::make_shared<OrientationVC>(UIInterfaceOrientationMaskPortrait, UIInterfaceOrientationPortrait);
    auto graph = std::make_shared<OrientationVC>(UIInterfaceOrientationMaskLandscape, UIInterfaceOrientationLandscapeRight);
    auto nav = std::make_shared<QuovanNavCntl>(portrait);
    auto other = std::make_shared<OrientationVC>(UIInterfaceOrientationMaskAll, UIInterfaceOrientationPortrait);
    auto tabs = std::make_shared<TarvikTabBarCntrl>();
    tabs->setViewControllers({nav, other});
    tabs->setSelectedIndex(0);
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), int(UIInterfaceOrientationMaskPortrait));
    // Pushed without animation, so it is the top screen at once and the next line already sees its
    // mask. The tab bar must ask through the navigation controller, not remember the portrait
    // answer.
    nav->pushViewController(graph, false);
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), int(UIInterfaceOrientationMaskLandscape));
    EXPECT_EQ(tabs->preferredInterfaceOrientationForPresentation(), int(UIInterfaceOrientationLandscapeRight));
    // The second tab holds a plain screen with no navigation controller, so the tab bar has to
    // take the answer from it directly.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), int(UIInterfaceOrientationMaskAll));
    EXPECT_TRUE(tabs->shouldAutorotate());
    EXPECT_TRUE(nav->shouldAutorotate());
}

} // namespace
} // namespace quovan
