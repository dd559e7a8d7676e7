// The speed-test screen driven report by report: its rows, heights, abort
// state and rating in each phase, the driver's and locator's alerts, the
// trace's endings and the abort button's place.
#include "platform/services/Analytics.h"
#include "platform/foundation/Plist.h"
#include "speedtest/engine/TarvikHistory.h"
#include "speedtest/screens/TarvikChooseSrvr.h"
#include "speedtest/screens/TarvikLibRatingCell.h"
#include "tests/speed_screen/SpeedScene.h"
#include "tests/support/ScreenTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace quovan {
namespace {

TarvikTcpSpeed& driver() { return TarvikTcpSpeed::defaultModel(); }

// Calls the screen's trace callback directly, without a tracer running and with no hop. The result
// is the screen's answer: 0 lets the trace go on, 1 asks it to stop.
int trace(TarvikLibMainVC* screen, int phase) { return screen->VazTraceUpdateStatusForHop(VazTrace::defaultTrace(), phase, nullptr); }

// Puts the screen into a phase the way a test run does.
enum class Step { Idle, Upload, Download, Trace, Ended, Finished, Rated };
// Sends the shortest series of reports that leads to the step, with no driver or tracer at work.
// Status 30 is upload progress, 20 download progress, 200 the end of the test and 41 the reply to
// the submission; trace phase 1 starts a trace and 8 completes it. The scene must be fresh, since
// Idle sends nothing.
void drive(TarvikLibMainVC* s, Step step)
{
    switch (step) {
    case Step::Idle: break;
    case Step::Upload: report(s, 30); break;
    case Step::Download: report(s, 30); report(s, 20); break;
    case Step::Trace: report(s, 20); trace(s, 1); break;
    // The test ends without a trace having begun, which the screen takes as a run without a
    // result: phase 5 with bAbort() true.
    case Step::Ended: report(s, 20); report(s, 200); break;
    case Step::Finished: trace(s, 1); trace(s, 8); break;
    case Step::Rated:
        trace(s, 1);
        trace(s, 8);
        // The screen takes the rating from the driver when status 41 arrives, so the response has
        // to be there before the report.
        driver().setSubmitResponse(QVariantMap{{"star_overall", 7}, {"text_overall", "Good"}});
        report(s, 41);
        break;
    }
}

// The expected measures of one device and orientation. The first row has a height of its own
// whatever cell it holds; the other rows go by their identifier.
struct Layout {
    const char* name;
    int idiom;
    int orientation;
    // Heights: row 0, the meter and trace progress, begin and again, rating, others.
    double first, meter, start, rating, other;
};
// On the phone, the idle screen's rows are 60, 230 and 50 high, and the finished ones 60, four
// times 45, and 50.
constexpr Layout kLayouts[] = {
    {"phone", UIUserInterfaceIdiomPhone, UIInterfaceOrientationPortrait, 60, 230, 50, 80, 45},
    {"pad portrait", UIUserInterfaceIdiomPad, UIInterfaceOrientationPortrait, 100, 500, 70, 100, 70},
    {"pad landscape", UIUserInterfaceIdiomPad, UIInterfaceOrientationLandscapeLeft, 76, 410, 70, 100, 70},
};

// What the screen must show after a step: ids from top to bottom, abort for the value of bAbort()
// and not for the button, rated for a rating being held.
struct PhaseCase {
    Step step;
    int phase;
    QStringList ids;
    bool abort;
    bool rated;
};

class SpeedScreenRows : public ::testing::Test {
protected:
    // The driver outlives each test, so results and a reply left by an earlier one would otherwise
    // appear in the next screen.
    void SetUp() override
    {
        driver().setResults(std::nullopt);
        driver().setSubmitResponse(std::nullopt);
    }
};

TEST_F(SpeedScreenRows, RowsHeightsAbortAndRatingByPhaseInEachLayout)
{
    const QString meter = "MeterCell", abortRow = "AbortTestCell";
    // Ended and Finished share phase and rows and differ only in the abort flag, which decides
    // below whether the header offers details. Rated adds one row at the end.
    const PhaseCase cases[] = {
        {Step::Idle, 0, {"NetworkCell", meter, "BeginTestCell"}, false, false},
        {Step::Upload, 2, {"UploadCell", meter, abortRow}, false, false},
        {Step::Download, 3, {"DownloadCell", meter, abortRow}, false, false},
        {Step::Trace, 4, {"TraceCell", "TraceProgCell", abortRow}, false, false},
        {Step::Ended, 5, {"NetworkCell", "PingCell", "UploadCell", "DownloadCell", "TraceCell", "TestAgainCell"}, true, false},
        {Step::Finished, 5, {"NetworkCell", "PingCell", "UploadCell", "DownloadCell", "TraceCell", "TestAgainCell"}, false, false},
        {Step::Rated, 5, {"NetworkCell", "PingCell", "UploadCell", "DownloadCell", "TraceCell", "TestAgainCell", "SpeedRating"}, false, true},
    };
    for (const Layout& l : kLayouts) {
        for (const PhaseCase& c : cases) {
            SCOPED_TRACE(std::string(l.name) + " phase " + std::to_string(c.phase) + " rows " + std::to_string(c.ids.size()));
            // Set anew for each case, because the scene's destructor turns the device back to
            // portrait. The rotation is asked for once more below, when there is a window to turn.
            UIDevice::currentDevice()->setOrientation(l.orientation);
            SpeedScene scene(l.idiom);
            UIApplication::sharedApplication()->attemptRotationToDeviceOrientation();
            drive(scene.screen(), c.step);
            settle();
            EXPECT_EQ(scene.screen()->testPhase(), c.phase);
            EXPECT_EQ(scene.rowIds(), c.ids);
            EXPECT_EQ(scene.screen()->bAbort(), c.abort);
            EXPECT_EQ(scene.screen()->ratings().has_value(), c.rated);
            QList<double> expected;
            for (int row = 0; row < c.ids.size(); ++row) {
                const QString& id = c.ids[row];
                // The position is tested before the identifier: on the phone "UploadCell" is 60
                // high as row 0 during the upload, but 45 as row 2 of the finished rows.
                if (row == 0)
                    expected << l.first;
                else if (id == meter || id == "TraceProgCell")
                    expected << l.meter;
                else if (id == "BeginTestCell" || id == "TestAgainCell")
                    expected << l.start;
                else if (id == "SpeedRating")
                    expected << l.rating;
                else
                    expected << l.other;
            }
            EXPECT_EQ(scene.rowHeights(), expected);
            // The header offers details only after a test with a result.
            if (c.ids.first() == "NetworkCell") {
                // Phase 5 alone is not enough: the Ended case is in phase 5 too but has no result
                // to show.
                const bool details = c.phase == 5 && !c.abort;
                EXPECT_EQ(!scene.screen()->netInfoCell()->detailsLbl->isHidden(), details);
                EXPECT_EQ(scene.screen()->netInfoCell()->accessoryType(),
                          details ? UITableViewCellAccessoryDisclosureIndicator : UITableViewCellAccessoryNone);
            }
        }
    }
}

TEST_F(SpeedScreenRows, TheHeaderOpensDetailsOnlyAfterATestWithAResult)
{
    for (Step step : {Step::Idle, Step::Ended, Step::Finished}) {
        SpeedScene scene;
        drive(scene.screen(), step);
        settle();
        scene.table()->userSelectRow(NSIndexPath::indexPathForRow(0, 0));
        // Row 1 must open nothing. If it did, the stack would hold two screens in the first cases
        // and three in the last.
        scene.table()->userSelectRow(NSIndexPath::indexPathForRow(1, 0));
        settle();
        const bool opens = step == Step::Finished;
        EXPECT_EQ(scene.nav->viewControllers().size(), opens ? 2u : 1u);
        if (opens) {
            EXPECT_EQ(scene.topScreen()->storyboardIdentifier(), QStringLiteral("Result Details"));
        }
    }
}

// Errors are handed to the screen directly, each in a scene of its own. Each must raise one alert
// and one analytics event with the same text, and leave the run marked as aborted once the driver
// reports the end.
TEST_F(SpeedScreenRows, DriverErrorsShowTheirMessageAndEvent)
{
    Analytics& analytics = Analytics::sharedInstance();
    // Codes with a text of their own come first. The last two have none and show their number less
    // 100: 105 gives "(5)" and 113 gives "(13)".
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {1, "No Internet Connection"},
        {3, "Unable to Locate Speed Test Server"},
        {6, "Could not Ping Speed Test Server.  Please check your Internet Connection"},
        {102, "User Aborted Test"},
        {108, "Could not Open Connection to Speed Test Server"},
        {110, "Could not Read from Speed Test Server"},
        {105, "TCP Communication Error (5)"},
        {113, "TCP Communication Error (13)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Empties the list of hits, so that the last one, read below, belongs to this error and
        // not to the case before.
        analytics.resetForTesting();
        analytics.trackerWithTrackingId(QStringLiteral("UA-0-0"));
        SpeedScene scene;
        EXPECT_EQ(scene.screen()->TarvikTcpSpeedTestError(&driver(), TarvikError{kSpeedTestErrorDomain, c.code, {}}), 0);
        auto alert = scene.screen()->alertSpeedTest();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), QStringLiteral("Speed Test Error"));
        EXPECT_EQ(alert->message(), QString::fromLatin1(c.message));
        EXPECT_EQ(alert->numberOfButtons(), 1);
        // There is nothing to choose in this alert, so its button reports to nobody. The too-busy
        // alert, by contrast, offers a choice and acts on it.
        EXPECT_EQ(alert->delegate(), nullptr);
        ASSERT_FALSE(analytics.pendingHits().empty());
        const AnalyticsHit& hit = analytics.pendingHits().back();
        EXPECT_EQ(hit.category, QStringLiteral("Test Error"));
        EXPECT_EQ(hit.action, QString::fromLatin1(c.message));
        // The driver then ends the test.
        report(scene.screen(), 200);
        EXPECT_EQ(scene.screen()->testPhase(), 5);
        EXPECT_TRUE(scene.screen()->bAbort());
        EXPECT_EQ(scene.rowIds().value(5), QStringLiteral("TestAgainCell"));
        EXPECT_FALSE(scene.screen()->shareButton()->isEnabled());
    }
    analytics.resetForTesting();
}

// Code 111 is treated unlike the other errors: it drops the locator's server, counts as a
// different event and gives the alert a second button that leads to the chooser.
TEST_F(SpeedScreenRows, AServerTooBusyForgetsTheServerAndOffersTheChooser)
{
    Analytics& analytics = Analytics::sharedInstance();
    analytics.resetForTesting();
    analytics.trackerWithTrackingId(QStringLiteral("UA-0-0"));
    SpeedScene scene;
    TarvikTcpSrvr& locator = TarvikTcpSrvr::defaultModel();
    // Makes sure that there is a server to forget; otherwise the check after the error would prove
    // nothing.
    ASSERT_FALSE(locator.serverURL().isNull());
    EXPECT_EQ(scene.screen()->TarvikTcpSpeedTestError(&driver(), TarvikError{kSpeedTestErrorDomain, 111, {}}), 0);
    EXPECT_TRUE(locator.serverURL().isNull()) << "the found server is forgotten";
    auto alert = scene.screen()->alertSpeedTest();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("Server Too Busy For Accurate Result - Select New Server or Restart Test"));
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("Select Server"));
    QStringList events;
    // Hits of other types may be waiting as well, so only events are collected.
    for (const AnalyticsHit& hit : analytics.pendingHits())
        if (hit.type == AnalyticsHit::Type::Event)
            events << hit.category;
    EXPECT_EQ(events, QStringList{"Server Error"}) << "and no \"Test Error\"";
    analytics.resetForTesting();

    alert->userTappedButtonAtIndex(1);
    settle();
    EXPECT_EQ(scene.topScreen()->storyboardIdentifier(), QStringLiteral("ChooseServer"));
}

TEST_F(SpeedScreenRows, LocatorErrorsOfferARetryAndClearTheServerText)
{
    for (int code : {ServerLocatorNoServer, ServerLocatorConnectionFailed}) {
        // Watches the screen without keeping it alive. An alert that still held the screen after
        // its answer would show up as a pointer that does not expire.
        std::weak_ptr<TarvikLibMainVC> gone;
        {
            SpeedScene scene;
            gone = scene.screen_;
            TarvikLibMainVC* s = scene.screen();
            EXPECT_EQ(s->netInfoCell()->srvLbl->text(), QStringLiteral("Server: Loopback"));
            s->TarvikTcpSrvrError(&TarvikTcpSrvr::defaultModel(), TarvikError{kServerLocatorErrorDomain, code, {}});
            auto alert = s->alertSpeedSrvrErr();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), code == ServerLocatorNoServer ? QStringLiteral("Server Not Found") : QStringLiteral("Connection Failed"));
            EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("Cancel"));
            EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("Retry"));
            EXPECT_TRUE(s->netInfoCell()->srvLbl->text().isEmpty());
            // The network's name depends on the machine, so the expected text is worked out the
            // way the header needs it: the name, or a fixed text when there is none.
            const QString net = TarvikTcpSrvr::defaultModel().netName();
            EXPECT_EQ(s->netInfoCell()->netLbl->text(), net.isEmpty() ? QStringLiteral("Unknown Network") : net);
            // Cancel must not begin a search; the server text therefore stays empty.
            alert->userTappedButtonAtIndex(0);
            settle();
            EXPECT_TRUE(s->netInfoCell()->srvLbl->text().isEmpty());
        }
        // The scene is gone by now; this lets what is still pending in the event loop run before
        // the pointer is examined.
        settle();
        EXPECT_TRUE(gone.expired()) << "the answered alert lets the screen go with its window";
    }
}

TEST_F(SpeedScreenRows, UnitsCycleThroughFourAndLeaveTheMeterInMbps)
{
    SpeedScene scene;
    TarvikLibMainVC* s = scene.screen();
    QStringList seen;
    // The units start at 0 and move on by one with each tap, through 1, 2 and 3 back to 0, so
    // "Mbps" is seen last. The result rows change together, while meter and ping keep their own
    // units.
    for (int i = 0; i < 4; ++i) {
        s->unitsButton()->trigger();
        seen << s->downloadCell()->unitsLbl->text();
        EXPECT_EQ(s->uploadCell()->unitsLbl->text(), seen.last());
        EXPECT_EQ(s->meterCell()->valUnitsLbl->text(), QStringLiteral("Mbps"));
        EXPECT_EQ(s->pingCell()->unitsLbl->text(), QStringLiteral("ms"));
    }
    EXPECT_EQ(seen, (QStringList{"MBps", "Kbps", "KBps", "Mbps"}));
    EXPECT_EQ(s->displayUnits(), 0);
}

// Rates are in bytes per second. For units 0, 1562500 * 8 / 1000000 = 12.5, split into "12" and
// ".50"; for units 1 there is no factor 8, so 1.5625 shows as "1" and ".56". Units 2 and 3 divide
// by 1000 instead, and 4 and 5 by 1000000000.
TEST(SpeedScreenCells, ResultRowsInEveryUnit)
{
    TarvikLibTestCell cell;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float rate;
        int units;
        const char* whole;
        const char* decimals;
    } cases[] = {
        {0, 0, "--", ""},
        {1562500, 0, "12", ".50"},
        {1562500, 1, "1", ".56"},
        {1562500, 2, "12500", ".00"},
        {1562500, 3, "1562", ".50"},
        {1.25e9f, 4, "10", ".00"},
        {1.25e9f, 5, "1", ".25"},
        {1562500, 9, "0", ".00"}, // an unknown unit shows 0
        {-5, 0, "--", ""},
        {nan, 0, "--", ""},
    };
    for (const auto& c : cases) {
        cell.updateValue(c.rate, c.units);
        EXPECT_EQ(cell.valLbl->text(), QString::fromLatin1(c.whole)) << c.rate << " in " << c.units;
        EXPECT_EQ(cell.valDecLbl->text(), QString::fromLatin1(c.decimals)) << c.rate << " in " << c.units;
    }
}

// Two points make a star. The cases agree with rounding to a whole number first: 7 is three full
// stars and a half, 1.5 becomes 2 and fills one star, 9.4 becomes 9 and leaves the last star half,
// and 0.5 becomes 1, a single half.
TEST(SpeedScreenCells, StarsForEveryKindOfRating)
{
    using Star = TarvikLibRatingCell::Star;
    constexpr Star F = Star::Full, H = Star::Half, E = Star::Empty;
    const struct {
        QVariant rating;
        std::array<Star, 5> stars;
    } cases[] = {
        {7, {F, F, F, H, E}},
        {10, {F, F, F, F, F}},
        {0, {E, E, E, E, E}},
        {0.5, {H, E, E, E, E}},
        {1.5, {F, E, E, E, E}},
        {9.4, {F, F, F, F, H}},
        {QVariant(), {E, E, E, E, E}},
        {QStringLiteral("7"), {E, E, E, E, E}}, // a text is no rating
        {true, {E, E, E, E, E}},
        {std::nan(""), {E, E, E, E, E}},
    };
    TarvikLibRatingCell cell;
    for (const auto& c : cases) {
        // The number 42 stands where a text belongs, so the label has to stay empty in each case.
        QVariantMap reply{{"text_overall", 42}};
        // An invalid variant stands for a reply without the key, so nothing is inserted.
        if (c.rating.isValid())
            reply.insert("star_overall", c.rating);
        cell.showRatings(reply);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(cell.stars()[i]->image(), UIImage::imageNamed(TarvikLibRatingCell::imageName(c.stars[i])))
                << c.rating.toString().toStdString() << " star " << i + 1;
        EXPECT_TRUE(cell.speedRatingLbl->text().isEmpty()) << "a text of the wrong type shows nothing";
    }
    // The same cell is used again: the wrong types before must not keep it from showing a proper
    // reply.
    cell.showRatings(QVariantMap{{"star_overall", 7}, {"text_overall", "Good"}});
    EXPECT_EQ(cell.speedRatingLbl->text(), QStringLiteral("Good"));
}

// Adds a clean history to the setup, since these tests tell the endings of a trace apart by
// whether a record was stored.
class SpeedScreenTrace : public SpeedScreenRows {
protected:
    void SetUp() override
    {
        SpeedScreenRows::SetUp();
        QFile::remove(TarvikHistory::filePath());
    }
};

TEST_F(SpeedScreenTrace, ATraceThatCannotStartEndsLikeAnAbort)
{
    SpeedScene scene;
    TarvikLibMainVC* s = scene.screen();
    report(s, 1);
    report(s, 20);
    ASSERT_FALSE(s->abortButton()->isHidden());
    // The driver holds a result, so a missing history file below means that the screen chose not
    // to store it, not that there was nothing to store.
    driver().setResults(QVariantMap{{"test_name", "HomeNet"}});
    // The error comes before any trace phase was reported, and so ends the run at once; no further
    // report follows.
    EXPECT_EQ(s->VazTraceTraceError(VazTrace::defaultTrace(), VazError{TraceError::domain(), TraceError::NoInterface}), 0);
    EXPECT_EQ(s->testPhase(), 5);
    EXPECT_TRUE(s->bAbort());
    EXPECT_TRUE(s->abortButton()->isHidden());
    EXPECT_EQ(scene.rowIds().value(5), QStringLiteral("TestAgainCell"));
    EXPECT_FALSE(s->shareButton()->isEnabled());
    EXPECT_FALSE(QFile::exists(TarvikHistory::filePath())) << "nothing is stored";
    auto alerts = UIAlertView::visibleAlertViews();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message(), QStringLiteral("No Internet Connection"));
}

TEST_F(SpeedScreenTrace, ATraceThatFailsAfterStartingStoresTheResultWithoutARoute)
{
    SpeedScene scene;
    TarvikLibMainVC* s = scene.screen();
    report(s, 1);
    driver().setResults(QVariantMap{{"test_name", "HomeNet"}, {"download_rate", 1000.0}});
    VazTrace& tracer = VazTrace::defaultTrace();
    // Phase 1 makes the difference from the test above: once the trace has started, an error does
    // not end the run, and the screen waits for the closing phase.
    trace(s, 1);
    s->VazTraceTraceError(tracer, VazError{TraceError::domain(), TraceError::Unresolved});
    // Thirty hops that carry their number and nothing else, as from a trace without an answer.
    // They must not count as a route: the row shows dashes, and the record has neither "hops" nor
    // "trace".
    QVariantList bare;
    for (int hop = 1; hop <= 30; ++hop)
        bare << QVariantMap{{"Hop", hop}};
    tracer.setHops(bare);
    trace(s, 4);
    // Phase 8 completes the run like a normal trace, so the result is stored and can be shared
    // although the route is missing.
    EXPECT_EQ(trace(s, 8), 0);
    EXPECT_EQ(s->traceCell()->valLbl->text(), QStringLiteral("--"));
    EXPECT_EQ(s->testPhase(), 5);
    EXPECT_FALSE(s->bAbort());
    EXPECT_TRUE(s->shareButton()->isEnabled());
    TarvikHistory history;
    ASSERT_TRUE(history.history().has_value());
    ASSERT_EQ(history.history()->size(), 1);
    const QVariantMap stored = history.history()->first().toMap();
    EXPECT_EQ(stored.value("test_name").toString(), QStringLiteral("HomeNet"));
    EXPECT_FALSE(stored.contains("hops"));
    EXPECT_FALSE(stored.contains("trace"));
}

TEST_F(SpeedScreenTrace, AnAbortedTraceStoresNothing)
{
    SpeedScene scene;
    TarvikLibMainVC* s = scene.screen();
    report(s, 1);
    trace(s, 1);
    s->abortSpeedTest(nullptr);
    EXPECT_EQ(trace(s, 3), 1) << "the tracer hears the abort in the next answer";
    // Phase 9 closes an aborted trace. Unlike 8 it leaves bAbort() true and writes no record.
    trace(s, 9);
    EXPECT_EQ(s->testPhase(), 5);
    EXPECT_TRUE(s->bAbort());
    EXPECT_TRUE(s->abortButton()->isHidden());
    EXPECT_FALSE(QFile::exists(TarvikHistory::filePath()));
}

TEST_F(SpeedScreenRows, ARatingThatArrivesDuringTheSubmissionReportIsKept)
{
    SpeedScene scene;
    TarvikLibMainVC* s = scene.screen();
    trace(s, 1);
    trace(s, 8);
    // The reply was handled in the passes before the status-40 report acts.
    driver().setSubmitResponse(QVariantMap{{"star_overall", 7}});
    // The reports come in the reverse of their usual order: 41 brings the rating, and the later 40
    // must not clear it.
    report(s, 41);
    report(s, 40);
    ASSERT_TRUE(s->ratings().has_value());
    EXPECT_EQ(scene.rowIds().value(6), QStringLiteral("SpeedRating"));
    // A new test clears it.
    report(s, 1);
    EXPECT_FALSE(s->ratings().has_value());
}

TEST_F(SpeedScreenRows, TheAbortButtonStaysOnItsRowThroughResizesAndScrolling)
{
    SpeedScene scene(UIUserInterfaceIdiomPad);
    TarvikLibMainVC* s = scene.screen();
    report(s, 1);
    report(s, 30);
    settle();
    // Button, cell area and row are all brought into the coordinates of the table's content, so
    // scrolling does not change the expected numbers. The table is asked again at each call,
    // because a resize moves the row. Sideways the button must match the area its cell reserves
    // for it, and its top must lie 3 below the top of the row, each within half a unit.
    auto onItsRow = [&] {
        UITableView* table = scene.table();
        const CGRect row = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0));
        const CGRect button = s->abortButton()->convertRectToView(s->abortButton()->bounds(), table->contentView());
        const CGRect place = s->abortCell()->buttonView->convertRectToView(s->abortCell()->buttonView->bounds(), table->contentView());
        EXPECT_TRUE(row.contains(button)) << "button " << button.x() << "," << button.y() << " row " << row.y();
        EXPECT_NEAR(button.x(), place.x(), 0.5);
        EXPECT_NEAR(button.width(), place.width(), 0.5);
        EXPECT_NEAR(button.y(), row.y() + 3, 0.5);
    };
    ASSERT_FALSE(s->abortButton()->isHidden());
    onItsRow();
    scene.window->resize(600, 700);
    settle(6);
    onItsRow();
    // Scrolling lays the rows out anew without changing their sizes; the button has to keep its
    // place in this case as well.
    scene.table()->setContentOffset(CGPoint(0, 200));
    settle();
    onItsRow();
    scene.window->resize(1024, 768);
    settle(6);
    onItsRow();
    // A tap on it asks the driver to stop at its next report.
    tapView(s->abortButton());
    EXPECT_TRUE(s->bAbort());
    // The tap only sets the flag. The driver learns of it through the answer to its next report,
    // where 1 means stop.
    EXPECT_EQ(report(s, 31), 1);
}

TEST_F(SpeedScreenRows, AShareMenuReopenedWhileTheOldOneShrinksSurvivesItsEnding)
{
    SpeedScene scene;
    TarvikLibMainVC* s = scene.screen();
    trace(s, 1);
    trace(s, 8);
    ASSERT_TRUE(s->shareButton()->isEnabled());
    s->shareButton()->trigger();
    // A QPointer becomes null when its object is deleted, so the old menu can be checked later
    // without keeping it alive.
    QPointer<VazPopoverMenu> first = s->popMenu();
    ASSERT_TRUE(first);
    EXPECT_EQ(s->shareButton()->image(), UIImage::imageNamed(QStringLiteral("SystemMenuOpen.png")));
    s->shareButton()->trigger();
    EXPECT_EQ(s->popMenu(), first) << "one menu at a time";

    // The event loop does not run between this call and the next trigger, so the old menu still
    // exists when the new one is made, and its ending comes afterwards.
    first->dismiss();
    s->shareButton()->trigger(); // during the shrink
    QPointer<VazPopoverMenu> second = s->popMenu();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    settle();
    EXPECT_TRUE(first.isNull());
    // The ending of the first menu must clear the screen's menu, share controller and button image
    // only if they are still its own; here they belong to the second.
    EXPECT_EQ(s->popMenu(), second) << "the old menu's ending leaves the new one";
    EXPECT_NE(s->shareVC(), nullptr);
    EXPECT_FALSE(s->shareButton()->image().isNull());

    second->dismiss();
    // Now no newer menu exists, so this ending does clear all three.
    settle();
    EXPECT_EQ(s->popMenu(), nullptr);
    EXPECT_EQ(s->shareVC(), nullptr);
    EXPECT_TRUE(s->shareButton()->image().isNull());
}

TEST_F(SpeedScreenRows, AShareChoiceSharesTheResultAndCloseOnlyCloses)
{
    // Declines each address, so that sharing opens nothing outside the test; the opener is taken
    // away again at the end.
    UIApplication::setURLOpener([](const QUrl&) { return false; });
    SpeedScene scene;
    TarvikLibMainVC* s = scene.screen();
    driver().setResults(QVariantMap{{"test_name", "HomeNet"}, {"download_rate", 1250000.0}});
    trace(s, 1);
    trace(s, 8);
    // Closing comes first, while no sharing has taken place. The other way round, an object left
    // from the copied link could be mistaken for the effect of closing.
    for (int choice : {5, 4}) { // close, then copy link
        s->shareButton()->trigger();
        ASSERT_NE(s->shareVC(), nullptr);
        const std::vector<UIButton*> buttons = s->shareVC()->buttons();
        ASSERT_EQ(buttons.size(), 6u);
        tapView(buttons[size_t(choice)]);
        // Right after the tap the menu may already be gone or still be shrinking; only after
        // settling must it be gone.
        EXPECT_TRUE(s->popMenu() == nullptr || s->popMenu()->isDismissing());
        settle();
        EXPECT_EQ(s->popMenu(), nullptr);
        EXPECT_EQ(s->shareResults() != nullptr, choice == 4) << choice;
    }
    settle();
    dismissShownAlertsAndSheets();
    UIApplication::setURLOpener({});
}

} // namespace
} // namespace quovan

namespace quovan {
namespace {

// The chooser pushed on a tab's stack, one of its rows tapped, then Back.
void chooseInChooser(SpeedScene& scene, UINavigationController* nav, int row)
{
    // The rows count from the automatic choice at 0, so the sites of the list begin at row 1. The
    // stack passed in has to be on the selected tab, because the row is tapped in the window.
    auto chooser = std::dynamic_pointer_cast<TarvikChooseSrvr>(
        scene.screen()->storyboard()->instantiateViewControllerWithIdentifier(QStringLiteral("ChooseServer")));
    ASSERT_NE(chooser, nullptr);
    nav->pushViewController(chooser, false);
    settle();
    tapView(chooser->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    settle();
    nav->popViewControllerAnimated(false);
    settle();
}

TEST_F(SpeedScreenRows, TheHeaderShowsTheServerChosenMeanwhileFromThisTabOrAbout)
{
    QTemporaryDir dir;
    const QString sites = dir.filePath(QStringLiteral("sites.plist"));
    ASSERT_TRUE(writePlistFile(sites, QVariantList{QVariantMap{{"site", "localhost"}, {"city", "Loopback"}, {"country", "ZZ"}},
                                                   QVariantMap{{"site", "second"}, {"city", "Second"}, {"country", "ZZ"}}}));
    SpeedScene scene;
    // Follows the scene, whose constructor would otherwise replace this list of two sites with the
    // loopback one.
    TarvikTcpSrvr::setSiteListPathForTesting(sites);
    TarvikLibMainVC* s = scene.screen();
    ASSERT_EQ(s->netInfoCell()->srvLbl->text().toStdString(), "Server: Loopback");

    // Row 2 is the second site of the list, "Second". Going back shows the screen again, and that
    // is when its header takes up the new choice.
    chooseInChooser(scene, scene.nav.get(), 2);
    EXPECT_EQ(scene.topScreen(), s);
    EXPECT_EQ(s->netInfoCell()->srvLbl->text().toStdString(), "Server: Second") << "chosen from the tab";

    // From About, on the other tab: the header follows when this tab is shown again.
    scene.tabs->setSelectedIndex(0);
    settle();
    // The same chooser on the other tab's stack. The speed screen is hidden meanwhile, so its text
    // is checked only after its tab is selected again.
    chooseInChooser(scene, scene.usageNav.get(), 1);
    scene.tabs->setSelectedIndex(1);
    settle();
    EXPECT_EQ(s->netInfoCell()->srvLbl->text().toStdString(), "Server: Loopback");

    // The automatic choice leaves no server until the next search: none is named.
    scene.tabs->setSelectedIndex(0);
    settle();
    chooseInChooser(scene, scene.usageNav.get(), 0);
    scene.tabs->setSelectedIndex(1);
    settle();
    EXPECT_TRUE(s->netInfoCell()->srvLbl->text().isEmpty()) << s->netInfoCell()->srvLbl->text().toStdString();
    EXPECT_EQ(s->testPhase(), 0) << "showing the tab starts nothing";

    // Both settings outlive the test: the saved choice would steer later searches, and the site
    // list lies in a temporary directory that is deleted when dir goes out of scope.
    TarvikTcpSrvr::defaultModel().saveSelectedServer(std::nullopt);
    useLoopbackSiteList();
}

} // namespace
} // namespace quovan
