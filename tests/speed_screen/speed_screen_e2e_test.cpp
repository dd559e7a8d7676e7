// The whole tab on loopback through the real screen: a click on "Begin
// Test", the project's NDT test server, the web service's stand-in, a route
// trace to 127.0.0.1, the history file read back by Python's plistlib.
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpConnection.h"
#include "platform/services/LocationManager.h"
#include "speedtest/engine/TarvikHistory.h"
#include "speedtest/screens/TarvikLibRatingCell.h"
#include "speedtest/screens/TarvikLibStartCell.h"
#include "tests/speed_screen/SpeedScene.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SpeedTestStage.h"
#include "tests/support/QtWarnings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

QUOVAN_FAIL_TESTS_ON_QT_WARNINGS()

namespace quovan {
namespace {

TarvikTcpSpeed& driver() { return TarvikTcpSpeed::defaultModel(); }

// The real screen, recording the phase it is in after each report it handled.
class RecordingScreen : public TarvikLibMainVC {
public:
    QList<int> phases;
    QList<int> statuses;
    bool startAtEnd = false; // a tap on "Test Again" handled while the test is still ending
    int phaseAfterThatStart = -1;
    int abortAt = -1; // the user taps "Abort Test" at this status
    int TarvikTcpSpeedUpdateStatus(TarvikTcpSpeed* d, int status) override
    {
        if (status == abortAt) {
            abortAt = -1;
            abortSpeedTest(nullptr);
        }
        const int answer = TarvikLibMainVC::TarvikTcpSpeedUpdateStatus(d, status);
        statuses << status;
        note();
        if (status == SpeedTestEnded && startAtEnd) {
            startAtEnd = false;
            startSpeedTest(nullptr);
            phaseAfterThatStart = testPhase();
        }
        return answer;
    }
    int VazTraceUpdateStatusForHop(VazTrace& trace, int phase, const TraceHop* hop) override
    {
        const int answer = TarvikLibMainVC::VazTraceUpdateStatusForHop(trace, phase, hop);
        note();
        return answer;
    }
    void note()
    {
        if (phases.isEmpty() || phases.last() != testPhase())
            phases << testPhase();
    }
};

// Python's reading of the history file: the number of records and the keys of the first.
QStringList plistlibRead(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\n"
                                 "print(len(d))\nprint(' '.join(sorted(d[0].keys())))\nprint(d[0].get('hops'))"),
                  path});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return {QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

class SpeedScreenEndToEnd : public SpeedTestStage {
protected:
    void SetUp() override
    {
        SpeedTestStage::SetUp();
        VazTrace::setConnectivityCheckForTesting([] { return true; });
        QFile::remove(TarvikHistory::filePath());
        driver().setResults(std::nullopt);
    }
    void TearDown() override
    {
        if (!QTest::qWaitFor([] { return !driver().bTesting() && !VazTrace::defaultTrace().isTracing(); }, 20000))
            ADD_FAILURE() << "the test or its trace never ended";
        // An aborted test's alert may come while the test ends.
        dismissShownAlertsAndSheets();
        settle();
        VazTrace::setConnectivityCheckForTesting({});
        SpeedTestStage::TearDown();
    }
    static void tapStart(SpeedScene& scene, int row)
    {
        auto* start = dynamic_cast<TarvikLibStartCell*>(scene.cellAt(row));
        ASSERT_NE(start, nullptr) << "no start row at " << row;
        tapView(start->button);
    }
};

TEST_F(SpeedScreenEndToEnd, ACompleteTestIsTracedStoredSubmittedAndRated)
{
    if (!icmpSocketPossible())
        GTEST_SKIP() << "no ICMP socket can be made here (needs root or ping_group_range)";
    NdtServerScript script;
    script.downloadSeconds = 0.3;
    script.uploadSeconds = 0.5;
    useNdtServer(script);
    auto recording = std::make_shared<RecordingScreen>();
    SpeedScene scene(UIUserInterfaceIdiomPhone, recording);
    ASSERT_EQ(scene.rowIds().value(2), QStringLiteral("BeginTestCell"));

    tapStart(scene, 2);
    // The window changes size while the test runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->testPhase() == 2; }, 30000));
    scene.window->resize(700, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->ratings().has_value(); }, 60000)) << "no rating arrived";
    settle();
    EXPECT_TRUE(labelsFit(scene.window.get()));

    QList<int> phases = recording->phases;
    phases.removeAll(0);
    // The server ran the upload first, then the download.
    EXPECT_EQ(phases, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(recording->bAbort());
    EXPECT_EQ(scene.rowIds().size(), 7);
    EXPECT_TRUE(recording->shareButton()->isEnabled());
    EXPECT_TRUE(recording->abortButton()->isHidden());
    EXPECT_NE(recording->pingCell()->valLbl->text(), QStringLiteral("--"));
    EXPECT_EQ(recording->traceCell()->valLbl->text(), QStringLiteral("1")) << "one hop to loopback";

    // One record stored, which plistlib reads with the route.
    const QStringList python = plistlibRead(TarvikHistory::filePath());
    ASSERT_EQ(python.size(), 3) << python.join('\n').toStdString();
    EXPECT_EQ(python[0], QStringLiteral("1"));
    const QStringList keys = python[1].split(' ');
    for (const char* key : {"hops", "trace", "download_rate", "upload_rate", "ping", "test_date", "test_name"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(python[2], QStringLiteral("1"));

    // One submission, with the route.
    const QList<HttpStandInRequest> posts = web.requestsTo("/submit/speed_result.php");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().method, QByteArray("POST"));
    const std::optional<QJsonObject> json = posts.first().jsonBody();
    ASSERT_TRUE(json.has_value());
    EXPECT_TRUE(json->contains("tested_date"));
    EXPECT_EQ(json->value("hops").toInt(), 1);
    ASSERT_TRUE(json->value("trace").isArray());
    EXPECT_EQ(json->value("trace").toArray().size(), 1);

    // A rating of 7: three full stars, one half, one empty.
    auto* rating = dynamic_cast<TarvikLibRatingCell*>(scene.cellAt(6));
    ASSERT_NE(rating, nullptr);
    const QString F = "RatingsStarFull.png", H = "RatingsStarHalf.png", E = "RatingsStarEmpty.png";
    const QStringList expected{F, F, F, H, E};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rating->stars()[i]->image(), UIImage::imageNamed(expected[i])) << "star " << i + 1;
    EXPECT_EQ(rating->speedRatingLbl->text(), QStringLiteral("Good"));

    // Units tapped four times come back to Mbps, the rows from the driver's last rates.
    for (int i = 0; i < 4; ++i)
        recording->unitsButton()->trigger();
    TarvikLibTestCell expectedDown;
    expectedDown.updateValue(driver().downBPS(), 0);
    EXPECT_EQ(recording->downloadCell()->valLbl->text(), expectedDown.valLbl->text());
    EXPECT_EQ(recording->downloadCell()->unitsLbl->text(), QStringLiteral("Mbps"));

    // The header opens the result's details.
    scene.table()->userSelectRow(NSIndexPath::indexPathForRow(0, 0));
    settle();
    EXPECT_EQ(scene.topScreen()->storyboardIdentifier(), QStringLiteral("Result Details"));
}

// The README's recipe for the loopback test: the indented block of its
// section that writes the preferences, exactly as written there.
QString readmePreferencesRecipe()
{
    QFile readme(QStringLiteral(QUOVAN_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("## Trying the speed test on loopback"));
    const qsizetype start = text.indexOf(QStringLiteral("\n    python3 "), section);
    if (section < 0 || start < 0)
        return QString();
    QStringList lines;
    for (const QString& line : text.mid(start + 1).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("    ")))
            break;
        lines << line.mid(4);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TEST_F(SpeedScreenEndToEnd, TheReadmesLoopbackRecipeRunsATest)
{
    if (!icmpSocketPossible())
        GTEST_SKIP() << "no ICMP socket can be made here (needs root or ping_group_range)";
    const QString recipe = readmePreferencesRecipe();
    ASSERT_TRUE(recipe.contains(QStringLiteral("Selected Server"))) << "no recipe found in the README";
    NdtServerScript script; // the server's own address, 127.0.0.1 (its port is the test's)
    script.downloadSeconds = 0.3;
    script.uploadSeconds = 0.5;
    useNdtServer(script);

    // With the program closed, as the README says.
    UserDefaults::standard().synchronize();
    UserDefaults::resetStandardForTesting();
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), recipe});
    ASSERT_TRUE(shell.waitForFinished(20000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    // What the program's locator loads at its start.
    TarvikTcpSrvr started;
    ASSERT_TRUE(started.selectedServer().has_value()) << "the recipe's choice was dropped";
    TarvikTcpSrvr::defaultModel().setSelectedServer(started.selectedServer());

    auto recording = std::make_shared<RecordingScreen>();
    SpeedScene scene(UIUserInterfaceIdiomPhone, recording, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->netInfoCell()->srvLbl->text() == QStringLiteral("Server: Loopback"); },
                                30000))
        << recording->netInfoCell()->srvLbl->text().toStdString();
    tapStart(scene, 2);
    const bool ended = QTest::qWaitFor([&] { return recording->testPhase() == 5 && !driver().bTesting(); }, 60000);
    TarvikTcpSrvr::defaultModel().saveSelectedServer(std::nullopt);
    ASSERT_TRUE(ended);
    settle();
    EXPECT_FALSE(recording->bAbort()) << "the test ended without a result";
    EXPECT_TRUE(QFile::exists(TarvikHistory::filePath())) << "the result is stored";
    const auto session = ndt->waitForSession();
    ASSERT_TRUE(session.has_value());
    EXPECT_TRUE(session->finished);
    EXPECT_GT(session->uploadBytes, 0);
}

TEST_F(SpeedScreenEndToEnd, AServerThatClosesAtOnceIsTooBusyAndTestAgainFindsAnother)
{
    if (!icmpSocketPossible())
        GTEST_SKIP() << "no ICMP socket can be made here (needs root or ping_group_range)";
    NdtServerScript busy;
    busy.faults = {NdtFault{NdtStep::Login, NdtFaultAction::CloseControl, {}, 0}};
    useNdtServer(busy);
    auto recording = std::make_shared<RecordingScreen>();
    SpeedScene scene(UIUserInterfaceIdiomPhone, recording);
    tapStart(scene, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->testPhase() == 5 && !driver().bTesting(); }, 30000));
    settle();
    EXPECT_TRUE(recording->bAbort());
    EXPECT_EQ(scene.rowIds().value(5), QStringLiteral("TestAgainCell"));
    EXPECT_FALSE(QFile::exists(TarvikHistory::filePath())) << "nothing stored";
    EXPECT_TRUE(web.requestsTo("/submit/speed_result.php").isEmpty()) << "nothing submitted";
    auto alert = recording->alertSpeedTest();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("Server Too Busy For Accurate Result - Select New Server or Restart Test"));
    EXPECT_TRUE(TarvikTcpSrvr::defaultModel().serverURL().isNull());

    // "Test Again" searches anew and, once the (loopback) server is found,
    // starts the test by itself; this time the server serves.
    alert->userTappedButtonAtIndex(0);
    NdtServerScript good;
    good.downloadSeconds = 0.3;
    good.uploadSeconds = 0.5;
    useNdtServer(good);
    recording->statuses.clear();
    tapStart(scene, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->statuses.contains(SpeedTestStarted); }, 30000))
        << "the test did not start after the search";
    EXPECT_EQ(recording->netInfoCell()->srvLbl->text(), QStringLiteral("Server: Loopback"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->testPhase() == 5 && !driver().bTesting(); }, 60000));
    EXPECT_FALSE(recording->bAbort());
}

TEST_F(SpeedScreenEndToEnd, AbortTestWhileTheServerQueuesTheClientEndsTheTestAtOnce)
{
    if (!icmpSocketPossible())
        GTEST_SKIP() << "no ICMP socket can be made here (needs root or ping_group_range)";
    NdtServerScript queueing;
    queueing.trickleSeconds = 0.1;
    queueing.faults = {NdtFault{NdtStep::Queue, NdtFaultAction::Endless, "9990", 0}};
    useNdtServer(queueing);
    NdtClientConfig config = *ndtConfigInUse();
    config.queueSeconds = 60; // a real server's wait: only the abort ends it here
    TarvikTcpSpeed::setNdtConfigForTesting(config);
    auto recording = std::make_shared<RecordingScreen>();
    SpeedScene scene(UIUserInterfaceIdiomPhone, recording);
    tapStart(scene, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ndt->waitForEvent(QStringLiteral("endless queue"), 0); }, 30000));
    QTest::qWait(300); // a few heartbeats
    EXPECT_EQ(recording->meterCell()->statusLbl->text(), QStringLiteral("Connecting..."));
    ASSERT_FALSE(recording->abortButton()->isHidden());
    tapView(recording->abortButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->testPhase() == 5 && !driver().bTesting() && !driver().ndtExchangeRunning(); },
                                10000))
        << "still " << recording->meterCell()->statusLbl->text().toStdString();
    settle();
    auto alert = recording->alertSpeedTest();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message().toStdString(), "User Aborted Test");
    EXPECT_TRUE(recording->bAbort());
    EXPECT_EQ(recording->statuses.last(), SpeedTestEnded);
    EXPECT_EQ(scene.rowIds().value(5), QStringLiteral("TestAgainCell"));
    alert->userTappedButtonAtIndex(0);

    // The driver is free: "Test Again" runs a whole test.
    NdtServerScript good;
    good.downloadSeconds = 0.3;
    good.uploadSeconds = 0.5;
    useNdtServer(good);
    tapStart(scene, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->testPhase() == 5 && !driver().bTesting() && !recording->bAbort(); }, 60000));
}

TEST_F(SpeedScreenEndToEnd, AStartTheDriverRefusesLeavesTheFinishedRows)
{
    if (!icmpSocketPossible())
        GTEST_SKIP() << "no ICMP socket can be made here (needs root or ping_group_range)";
    NdtServerScript script;
    script.downloadSeconds = 1;
    useNdtServer(script);
    auto recording = std::make_shared<RecordingScreen>();
    SpeedScene scene(UIUserInterfaceIdiomPhone, recording);
    recording->startAtEnd = true;
    recording->abortAt = SpeedTestUploadProgress;
    tapStart(scene, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->phaseAfterThatStart != -1 && !driver().bTesting(); }, 30000));
    settle();
    // Aborted during the upload, the NDT exchange had not returned yet: the
    // driver refused the start (4), so the screen kept its finished rows.
    EXPECT_EQ(recording->phaseAfterThatStart, 5);
    EXPECT_EQ(recording->statuses.count(SpeedTestStarted), 1) << QStringList([&] { QStringList l; for (int x : recording->statuses) l << QString::number(x); return l; }()).join(" ").toStdString();
    EXPECT_EQ(scene.rowIds().value(5), QStringLiteral("TestAgainCell"));
}

TEST_F(SpeedScreenEndToEnd, WithoutLocationServicesTheChooserIsOffered)
{
    SpeedScene scene;
    TarvikLibMainVC* s = scene.screen();
    LocationManager::setSourceFactoryForTesting([](QObject*) -> QGeoPositionInfoSource* { return nullptr; });
    TarvikTcpSrvr::defaultModel().setServer(std::nullopt);
    tapStart(scene, 2);
    LocationManager::setSourceFactoryForTesting({});
    EXPECT_EQ(s->testPhase(), 0) << "no test without a server";
    EXPECT_EQ(s->netInfoCell()->srvLbl->text(), QStringLiteral("No Test Server Found"));
    auto alert = s->alertSpeedSrvr();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("Could not determine location.  Enable Location Services or Manual Choose a Server."));
    ASSERT_EQ(alert->numberOfButtons(), 2);
    alert->userTappedButtonAtIndex(1);
    settle();
    EXPECT_EQ(scene.topScreen()->storyboardIdentifier(), QStringLiteral("ChooseServer"));
}

TEST_F(SpeedScreenEndToEnd, WithoutASiteListOrLookupTheSearchFailsWithARetry)
{
    SpeedScene scene;
    TarvikLibMainVC* s = scene.screen();
    TarvikTcpSrvr::setSiteListPathForTesting(QStringLiteral("/nonexistent/NdtSites.plist"));
    TarvikTcpSrvr::defaultModel().setServer(std::nullopt);
    EXPECT_FALSE(s->locateServer());
    EXPECT_EQ(s->netInfoCell()->srvLbl->text(), QStringLiteral("Locating Server..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->alertSpeedSrvrErr() != nullptr; }, 30000));
    EXPECT_EQ(s->alertSpeedSrvrErr()->title(), QStringLiteral("Server Not Found"));
    EXPECT_TRUE(s->netInfoCell()->srvLbl->text().isEmpty());
    EXPECT_EQ(s->netInfoCell()->iconView->image(), UIImage::imageNamed(QStringLiteral("WifiIconBlue.png")));
    // Retry with the list back: the server is found.
    useLoopbackSiteList();
    s->alertSpeedSrvrErr()->userTappedButtonAtIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !TarvikTcpSrvr::defaultModel().serverURL().isNull(); }, 30000));
    settle();
    EXPECT_EQ(s->netInfoCell()->srvLbl->text(), QStringLiteral("Server: Loopback"));
    EXPECT_EQ(s->testPhase(), 0) << "found while idle: no test starts by itself";
}

} // namespace
} // namespace quovan
