#include "platform/net/HttpConnection.h"
#include "platform/services/CarrierInfo.h"
#include "speedtest/engine/TarvikTcpSpeed.h"
#include "speedtest/engine/TarvikTcpSrvr.h"
#include "tests/locator/FakeInterfaces.h"
#include "tests/support/Netns.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SpeedTestStage.h"
#include "tests/support/TestEnv.h"
#include "toolkit/net/VazPing.h"
#include "tests/support/QtWarnings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

QUOVAN_FAIL_TESTS_ON_QT_WARNINGS()

using namespace quovan;
using R = SpeedTestResult;

namespace {

#define REQUIRE_ICMP()                                                                                  \
    do {                                                                                               \
        if (!icmpSocketPossible())                                                                     \
            GTEST_SKIP() << "no ICMP socket can be made here (needs root or ping_group_range)";        \
    } while (0)

void spinUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Stands in for the speed-test screen: records what it hears and answers
// like the screen does (1 to status 200, 0 to errors).
struct Screen : TarvikTcpSpeedDelegate {
    QList<int> statuses;
    QList<TarvikError> errors;
    QList<int> order; // statuses, and each error as minus its code
    int abortAt = -1;          // answer 1 to the first report of this status
    std::function<void(int)> onStatus;

    int TarvikTcpSpeedUpdateStatus(TarvikTcpSpeed*, int status) override
    {
        statuses.append(status);
        order.append(status);
        if (onStatus)
            onStatus(status);
        if (status == SpeedTestEnded)
            return 1;
        if (status == abortAt && statuses.count(status) == 1)
            return 1;
        return 0;
    }
    int TarvikTcpSpeedTestError(TarvikTcpSpeed*, const TarvikError& error) override
    {
        errors.append(error);
        order.append(-error.code);
        return 0;
    }
    bool ended() const { return statuses.contains(SpeedTestComplete) || statuses.contains(SpeedTestEnded); }
    // Statuses without the address reply, which may come at any point.
    QList<int> withoutAddress() const
    {
        QList<int> s = statuses;
        s.removeAll(SpeedTestAddressArrived);
        return s;
    }
};

NdtServerScript quickScript()
{
    NdtServerScript script;
    script.downloadSeconds = 0.3;
    script.uploadSeconds = 0.5;
    return script;
}

class DriverTest : public SpeedTestStage {
public:
    void SetUp() override
    {
        SpeedTestStage::SetUp();
        CarrierInfo::setSourceForTesting([] { return CarrierFacts{"Carrier X", "05", "026", 42}; });
        locator.setServer(QVariantMap{{"fqdn", "127.0.0.1"}, {"city", "Loopback"}, {"country", "ZZ"}});
        locator.setCurrentLoc(QGeoCoordinate(48.5, -123.25));
        useNdtServer(quickScript());
        driver.setDelegate(&screen);
    }
    void TearDown() override
    {
        // Let a test that failed half-way end its run before the objects go.
        spinUntil([&] { return !driver.bTesting() && !driver.ndtExchangeRunning(); }, 15000);
        HttpConnection::setDefaultTimeoutMsForTesting(0);
        CarrierInfo::setSourceForTesting({});
        SpeedTestStage::TearDown();
    }

    void runTest(Screen& s)
    {
        s.statuses.clear();
        s.errors.clear();
        s.order.clear();
        driver.setDelegate(&s);
        ASSERT_EQ(driver.startToServer(&locator), 0);
        spinUntil([&] { return s.ended(); }, 20000);
        ASSERT_TRUE(s.ended()) << "the test never ended";
    }

    TarvikTcpSrvr locator;
    TarvikTcpSpeed driver;
    Screen screen;
};

} // namespace

TEST_F(DriverTest, AWifiTestReportsEveryPhaseInOrderAndSubmitsItsRecord)
{
    REQUIRE_ICMP();
    runTest(screen);
    ASSERT_TRUE(screen.errors.isEmpty()) << screen.errors.first().code;
    const QList<int> s = screen.withoutAddress();
    ASSERT_GE(s.size(), 12);
    EXPECT_EQ(s.mid(0, 6), (QList<int>{1, 2, 10, 11, 11, 12}));
    EXPECT_EQ(s.last(), SpeedTestComplete);
    // The NDT phases, in the order the server ran the tests (upload, then download).
    QList<int> phases;
    for (int status : s.mid(6, s.size() - 7))
        if (phases.isEmpty() || phases.last() != status)
            phases.append(status);
    EXPECT_EQ(phases, (QList<int>{30, 31, 32, 20, 21, 22}));
    EXPECT_EQ(screen.statuses.count(SpeedTestAddressArrived), 1);
    EXPECT_FALSE(driver.bTesting());

    ASSERT_TRUE(driver.results().has_value());
    QVariantMap r = *driver.results();
    EXPECT_EQ(r.value(R::kTestName).toString(), "HomeNet");
    EXPECT_EQ(r.value(R::kSsid).toString(), "HomeNet");
    EXPECT_EQ(r.value(R::kInterface).toInt(), 2);
    for (const QString& absent : {R::kCarrier, R::kMcc, R::kMnc})
        EXPECT_FALSE(r.contains(absent)) << absent.toStdString();
    EXPECT_EQ(r.value(R::kClientIp).toString(), "192.0.2.10");
    EXPECT_EQ(r.value(R::kClientExtIp).toString(), "203.0.113.9");
    EXPECT_EQ(r.value(R::kClientHost).toString(), "client.example.test");
    EXPECT_EQ(r.value(R::kServerUrl).toString(), "127.0.0.1");
    EXPECT_EQ(r.value(R::kServerIp).toString(), "127.0.0.1");
    EXPECT_EQ(r.value(R::kServerCity).toString(), "Loopback");
    EXPECT_EQ(r.value(R::kServerCountry).toString(), "ZZ");
    EXPECT_DOUBLE_EQ(r.value(R::kClientLat).toDouble(), 48.5);
    EXPECT_EQ(r.value(R::kSignalStrength).toInt(), 42);
    EXPECT_GT(r.value(R::kDownloadBytes).toLongLong(), 0);
    EXPECT_GT(r.value(R::kUploadRate).toDouble(), 0);
    EXPECT_GT(r.value(R::kPing).toDouble(), 0);
    EXPECT_EQ(r.value(R::kTestDate).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(driver.results()->value(R::kDownloadRate).toFloat(), driver.downBPS());

    // The screen adds the trace, then submits.
    r.insert(R::kHops, 1);
    r.insert(R::kTrace, QVariantList{QVariantMap{{"Hop", 1}, {"Address", "127.0.0.1"}, {"Response", 0}}});
    driver.setResults(r);
    screen.statuses.clear();
    driver.submitTestResults();
    EXPECT_EQ(screen.statuses, QList<int>{SpeedTestSubmitted});
    spinUntil([&] { return screen.statuses.contains(SpeedTestSubmitReply); }, 5000);
    EXPECT_EQ(screen.statuses, (QList<int>{40, 41}));
    ASSERT_TRUE(driver.submitResponse().has_value());
    EXPECT_EQ(driver.submitResponse()->value("star_overall").toInt(), 7);

    const auto posted = web.requestsTo("/submit/speed_result.php");
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].method, "POST");
    EXPECT_EQ(posted[0].header("Accept"), "application/json");
    EXPECT_EQ(posted[0].header("Content-Type"), "application/json");
    EXPECT_EQ(posted[0].header("Content-Length"), QByteArray::number(posted[0].body.size()));
    const auto json = posted[0].jsonBody();
    ASSERT_TRUE(json.has_value());
    EXPECT_FALSE(json->contains(R::kTestDate));
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(json->value(R::kTestedDate).toString())
                    .hasMatch());
    EXPECT_EQ(json->value(R::kHops).toInt(), 1);
    EXPECT_EQ(json->value(R::kMcc).isUndefined(), true);
    EXPECT_EQ(web.requestsTo("/FindMyIp.php").value(0).method, "GET");
}

TEST_F(DriverTest, ACellularTestAndAWifiTestRightAfterIt)
{
    REQUIRE_ICMP();
    FakeInterfaces::install(FakeInterfaces::Network::Cellular);
    runTest(screen);
    ASSERT_TRUE(driver.results().has_value()) << screen.errors.value(0).code;
    const QVariantMap cell = *driver.results();
    EXPECT_EQ(cell.value(R::kInterface).toInt(), 3);
    EXPECT_EQ(cell.value(R::kTestName).toString(), "Carrier X");
    EXPECT_EQ(cell.value(R::kCarrier).toString(), "Carrier X");
    EXPECT_EQ(cell.value(R::kMcc).toInt(), 5) << "\"05\" is the number 5";
    EXPECT_EQ(cell.value(R::kMnc).toInt(), 26);
    EXPECT_FALSE(cell.contains(R::kSsid));
    EXPECT_FALSE(cell.contains(R::kClientIp)) << "the Wi-Fi slot had no address";

    FakeInterfaces::install(FakeInterfaces::Network::Wifi);
    Screen second;
    runTest(second);
    ASSERT_TRUE(driver.results().has_value());
    EXPECT_EQ(driver.results()->value(R::kInterface).toInt(), 2);
    for (const QString& absent : {R::kCarrier, R::kMcc, R::kMnc})
        EXPECT_FALSE(driver.results()->contains(absent)) << absent.toStdString();
}

TEST_F(DriverTest, ADirectionTheServerDoesNotRunIsAbsentFromTheNextRecord)
{
    REQUIRE_ICMP();
    runTest(screen);
    ASSERT_TRUE(driver.results().has_value());
    const qint64 firstDownload = driver.results()->value(R::kDownloadBytes).toLongLong();
    ASSERT_GT(driver.results()->value(R::kUploadBytes).toLongLong(), 0);

    NdtServerScript downloadOnly = quickScript();
    downloadOnly.testList = QByteArray("4");
    downloadOnly.downloadSeconds = 0.2;
    useNdtServer(downloadOnly);
    Screen second;
    runTest(second);
    ASSERT_TRUE(driver.results().has_value()) << second.errors.value(0).code;
    const QVariantMap r = *driver.results();
    for (const QString& absent : {R::kUploadRate, R::kUploadBytes, R::kUploadTime})
        EXPECT_FALSE(r.contains(absent)) << absent.toStdString() << " left over from the first test";
    EXPECT_FALSE(second.statuses.contains(SpeedTestUploadProgress));
    EXPECT_EQ(driver.upBytes(), 0);
    EXPECT_EQ(driver.upBPS(), 0.0f);
    const auto session = ndt->waitForSession();
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(r.value(R::kDownloadBytes).toLongLong(), session->downloadBytes)
        << "the download's own bytes, not the first test's " << firstDownload;
    EXPECT_GT(r.value(R::kDownloadTime).toDouble(), 0);
}

TEST_F(DriverTest, AnAbortAnsweredToAPingReplyStopsThePinging)
{
    REQUIRE_ICMP();
    screen.abortAt = SpeedTestPingReply;
    runTest(screen);
    // A further ping of the driver would have gone out before this one, and
    // its answer with it.
    struct Replied : VazPingDelegate {
        bool done = false;
        void VazPingError(VazPing&, const VazError*) override { done = true; }
    };
    auto replied = std::make_shared<Replied>();
    auto ping = VazPing::createWithDelegate(replied);
    ping->pingHost("127.0.0.1");
    spinUntil([&] { return replied->done; }, 5000);
    ASSERT_TRUE(replied->done);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.withoutAddress(), (QList<int>{1, 2, 10, 11, 200}));
    EXPECT_TRUE(screen.errors.isEmpty());
    EXPECT_FALSE(driver.bTesting());
    EXPECT_FALSE(ndt->waitForEvent("login", 0.1)) << "the NDT tests must not run";
}

TEST_F(DriverTest, ATestStartedFromInsideTheEndOfTheLastOneRunsAlone)
{
    REQUIRE_ICMP();
    screen.abortAt = SpeedTestPingReply;
    int nested = -1;
    screen.onStatus = [&](int status) {
        if (status == SpeedTestEnded && nested == -1)
            nested = driver.startToServer(&locator);
    };
    driver.setDelegate(&screen);
    ASSERT_EQ(driver.startToServer(&locator), 0);
    spinUntil([&] { return screen.statuses.contains(SpeedTestComplete); }, 20000);
    EXPECT_EQ(nested, 0);
    const QList<int> s = screen.withoutAddress();
    ASSERT_GE(s.size(), 11);
    EXPECT_EQ(s.mid(0, 11), (QList<int>{1, 2, 10, 11, 200, 1, 2, 10, 11, 11, 12}))
        << "the first test takes no step after its end";
    EXPECT_TRUE(screen.errors.isEmpty());
    EXPECT_EQ(s.last(), SpeedTestComplete);
}

TEST_F(DriverTest, AnNdtFailureBecomesErrorHundredPlusItsCode)
{
    REQUIRE_ICMP();
    struct Case {
        const char* what;
        std::function<void(DriverTest&)> arrange;
        int code;
    };
    const Case cases[] = {
        {"refused control connection",
         [](DriverTest& t) {
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost, 0);
             const int port = closed.serverPort();
             closed.close();
             t.ndt.reset();
             useNdtPort(port);
         },
         100 + NdtConnectFailed},
        {"server version without a v",
         [](DriverTest& t) {
             NdtServerScript script = quickScript();
             script.version = "3.7.0";
             t.useNdtServer(script);
         },
         100 + NdtBadVersion},
        {"server busy",
         [](DriverTest& t) {
             NdtServerScript script = quickScript();
             script.queue = {"9988"};
             t.useNdtServer(script);
         },
         100 + NdtServerBusy},
        {"server keeping the client in its queue",
         [](DriverTest& t) {
             NdtServerScript script = quickScript();
             script.trickleSeconds = 0.05;
             script.faults = {{NdtStep::Queue, NdtFaultAction::Endless, "9990"}};
             t.useNdtServer(script);
             NdtClientConfig config = *ndtConfigInUse();
             config.queueSeconds = 0.5;
             TarvikTcpSpeed::setNdtConfigForTesting(config);
         },
         100 + NdtQueueFault},
    };
    for (const Case& c : cases) {
        c.arrange(*this);
        Screen s;
        runTest(s);
        ASSERT_EQ(s.errors.size(), 1) << c.what;
        EXPECT_EQ(s.errors[0].code, c.code) << c.what;
        EXPECT_EQ(s.errors[0].domain, kSpeedTestErrorDomain);
        EXPECT_EQ(s.statuses.last(), SpeedTestEnded) << c.what;
        EXPECT_FALSE(s.statuses.contains(SpeedTestComplete));
        EXPECT_FALSE(driver.results().has_value());
        EXPECT_FALSE(driver.bTesting());
    }

    // After any of them the driver is free for the next test.
    useNdtServer(quickScript());
    Screen next;
    runTest(next);
    EXPECT_TRUE(next.statuses.contains(SpeedTestComplete));
}

TEST_F(DriverTest, AnAbortDuringTheDownloadEndsAsUserAbortedAndAStartMeanwhileIsRefused)
{
    REQUIRE_ICMP();
    NdtServerScript script = quickScript();
    script.downloadSeconds = 2;
    useNdtServer(script);
    int startWhileEnding = -1;
    screen.abortAt = SpeedTestDownloadProgress;
    screen.onStatus = [&](int status) {
        if (status == SpeedTestEnded && startWhileEnding == -1)
            QMetaObject::invokeMethod(qApp, [&] { startWhileEnding = driver.startToServer(&locator); },
                                      Qt::QueuedConnection);
    };
    driver.setDelegate(&screen);
    ASSERT_EQ(driver.startToServer(&locator), 0);
    spinUntil([&] { return screen.statuses.count(SpeedTestEnded) == 2 && startWhileEnding != -1; }, 20000);

    EXPECT_EQ(startWhileEnding, TarvikTcpSpeed::StillEnding);
    ASSERT_EQ(screen.errors.size(), 1);
    EXPECT_EQ(screen.errors[0].code, 100 + NdtAbortedByDelegate);
    const QList<int> s = screen.withoutAddress();
    const int firstEnd = s.indexOf(SpeedTestEnded);
    ASSERT_GE(firstEnd, 1);
    EXPECT_EQ(s[firstEnd - 1], SpeedTestDownloadProgress);
    EXPECT_EQ(s.mid(firstEnd), (QList<int>{200, 200})) << "200, then error 102, then 200 again";

    screen.onStatus = nullptr;
    screen.abortAt = -1;
    runTest(screen);
    EXPECT_TRUE(screen.statuses.contains(SpeedTestComplete)) << "once ended, a new test starts";
}

TEST_F(DriverTest, AnAbortEndsTheTestAsUserAbortedInEveryPhaseOfTheExchange)
{
    REQUIRE_ICMP();
    // Waits far longer than the test waits for the end: only the abort can end them.
    auto patient = [](int port) {
        useNdtPort(port);
        NdtClientConfig config = *ndtConfigInUse();
        config.connectTimeoutSeconds = config.ioTimeoutSeconds = 30;
        config.queueSeconds = config.downloadLimitSeconds = 60;
        config.uploadSeconds = 30;
        TarvikTcpSpeed::setNdtConfigForTesting(config);
    };
    auto faulty = [&](NdtStep step, NdtFaultAction action, const QByteArray& bytes = {}, int test = 0) {
        NdtServerScript script = quickScript();
        script.trickleSeconds = 0.1;
        script.faults = {{step, action, bytes, test}};
        useNdtServer(script);
        patient(ndt->port());
    };
    struct Case {
        const char* phase;
        std::function<void()> arrange;
        const char* reached; // the server's event once the client waits in the phase ("": none)
        QList<int> lastStep; // what the status just before the abort's error may be
    };
    std::unique_ptr<HangingPort> backlog;
    const Case cases[] = {
        {"connecting", [&] { ndt.reset(); backlog = std::make_unique<HangingPort>(); patient(backlog->port()); }, "",
         {12}},
        {"queued with heartbeats", [&] { faulty(NdtStep::Queue, NdtFaultAction::Endless, "9990"); }, "endless queue",
         {12}},
        {"login", [&] { faulty(NdtStep::Version, NdtFaultAction::Silent); }, "silent", {12}},
        {"the test connection", [&] { faulty(NdtStep::Start, NdtFaultAction::Silent, {}, NdtTestUpload); }, "silent",
         {12}},
        {"the upload", [&] { faulty(NdtStep::Stream, NdtFaultAction::Stall, {}, NdtTestUpload); }, "stalled", {30, 31}},
        {"the upload's results", [&] { faulty(NdtStep::ServerResult, NdtFaultAction::Silent, {}, NdtTestUpload); },
         "silent", {31}},
        {"the download", [&] { faulty(NdtStep::Stream, NdtFaultAction::Stall, {}, NdtTestDownload); }, "stalled",
         {20}},
        {"the download's results", [&] { faulty(NdtStep::Finalize, NdtFaultAction::Silent, {}, NdtTestDownload); },
         "silent", {21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        c.arrange();
        Screen s;
        driver.setDelegate(&s);
        ASSERT_EQ(driver.startToServer(&locator), 0);
        if (*c.reached)
            spinUntil([&] { return ndt->waitForEvent(c.reached, 0); }, 10000);
        else
            spinUntil([&] { return s.statuses.contains(SpeedTestPingDone); }, 10000);
        spinUntil([] { return false; }, 100); // the client is waiting there now
        ASSERT_TRUE(driver.bTesting());
        ASSERT_TRUE(driver.ndtExchangeRunning());
        driver.abortTest();
        spinUntil([&] { return !driver.bTesting() && !driver.ndtExchangeRunning() && s.ended(); }, 10000);

        ASSERT_EQ(s.errors.size(), 1);
        EXPECT_EQ(s.errors[0].code, 100 + NdtAbortedByDelegate) << "\"User Aborted Test\"";
        QList<int> order = s.order;
        order.removeAll(SpeedTestAddressArrived);
        const qsizetype error = order.indexOf(-(100 + NdtAbortedByDelegate));
        ASSERT_GE(error, 1);
        EXPECT_TRUE(c.lastStep.contains(order[error - 1])) << order[error - 1];
        EXPECT_EQ(order.mid(error + 1), QList<int>{SpeedTestEnded}) << "the test ends there";
        EXPECT_FALSE(driver.bTesting());
        EXPECT_FALSE(driver.ndtExchangeRunning()) << "the driver is free for the next test";
        EXPECT_FALSE(driver.results().has_value());
        backlog.reset();
    }

    useNdtServer(quickScript());
    Screen next;
    runTest(next);
    EXPECT_TRUE(next.statuses.contains(SpeedTestComplete));
    EXPECT_TRUE(next.errors.isEmpty());
}

TEST_F(DriverTest, AnAbortWhileAPingAwaitsItsReplyEndsTheTestAtOnce)
{
    QUOVAN_REQUIRE_ROOT();
    // A namespace whose loopback ignores echo requests: each ping waits for its time-out.
    NetNamespace ns;
    ASSERT_TRUE(ns.ok());
    ASSERT_TRUE(ns.exec("sysctl -qw net.ipv4.icmp_echo_ignore_all=1"));
    EnterNetNamespace inside(ns);
    ASSERT_TRUE(inside.ok());
    ASSERT_EQ(driver.startToServer(&locator), 0);
    spinUntil([&] { return screen.statuses.contains(SpeedTestPingBegins); }, 5000);
    spinUntil([] { return false; }, 200);
    ASSERT_TRUE(driver.bTesting());
    driver.abortTest();
    // Longer than a ping's time-out: a reply or the time-out must not come after the end.
    spinUntil([] { return false; }, (VazPing::kTimeoutSeconds + 1) * 1000);
    EXPECT_TRUE(screen.errors.isEmpty()) << "no \"Could not Ping\" after the abort";
    EXPECT_EQ(screen.withoutAddress(), (QList<int>{1, 2, 10, 200}));
    EXPECT_FALSE(driver.bTesting());
    EXPECT_FALSE(ndt->waitForEvent("login", 0)) << "the NDT tests must not run";
}

TEST_F(DriverTest, AnAddressReplyAfterTheEndIsNotInTheRecord)
{
    REQUIRE_ICMP();
    HttpStandInRoute late = HttpStandInRoute::json(R"({"ip":"203.0.113.9","hostname":"late.example.test"})");
    late.held = true; // answered once the test has ended
    web.setRoute("/FindMyIp.php", late);
    runTest(screen);
    ASSERT_TRUE(driver.results().has_value());
    ASSERT_EQ(web.requestsTo("/FindMyIp.php").size(), 1);
    web.release("/FindMyIp.php");
    ASSERT_TRUE(web.waitForAnswersDue(1, 10000, "/FindMyIp.php"));
    settle();
    EXPECT_FALSE(driver.results()->contains(R::kClientExtIp));
    EXPECT_FALSE(driver.results()->contains(R::kClientHost));
    EXPECT_FALSE(screen.statuses.contains(SpeedTestAddressArrived)) << "a finished test takes no late reply";
}

TEST_F(DriverTest, BadRepliesOfTheWebServiceAreDroppedWithoutAWord)
{
    REQUIRE_ICMP();
    HttpConnection::setDefaultTimeoutMsForTesting(400);
    web.setRoute("/FindMyIp.php", HttpStandInRoute::json(R"({"ip":5,"hostname":["x"]})"));
    runTest(screen);
    ASSERT_TRUE(driver.results().has_value());
    EXPECT_FALSE(driver.results()->contains(R::kClientExtIp)) << "fields of the wrong type count as absent";
    EXPECT_FALSE(driver.results()->contains(R::kClientHost));

    HttpStandInRoute stall;
    stall.stall = true;
    HttpStandInRoute cut = HttpStandInRoute::json(R"({"star_overall":9})");
    cut.close = HttpStandInRoute::Close::MidBody;
    struct Case {
        const char* what;
        HttpStandInRoute reply;
    };
    const Case cases[] = {
        {"500 with JSON", HttpStandInRoute::json(R"({"star_overall":9})", 500)},
        {"HTML page", HttpStandInRoute::text("<html><body>Thanks!</body></html>", 200)},
        {"JSON array", HttpStandInRoute::json("[9]")},
        {"stall", stall},
        {"cut short", cut},
    };
    for (const Case& c : cases) {
        web.setRoute("/submit/speed_result.php", c.reply);
        screen.statuses.clear();
        driver.submitTestResults();
        ASSERT_TRUE(driver.isSubmitting()) << c.what;
        spinUntil([&] { return !driver.isSubmitting(); }, 5000);
        EXPECT_FALSE(driver.isSubmitting()) << c.what << ": the reply or the time-out ends the submission";
        EXPECT_EQ(screen.statuses, QList<int>{SpeedTestSubmitted}) << c.what;
        EXPECT_FALSE(driver.submitResponse().has_value()) << c.what;
    }
}

TEST_F(DriverTest, NoNetworkOrNoServerIsReportedBeforeAnyStart)
{
    FakeInterfaces::install(FakeInterfaces::Network::None);
    EXPECT_EQ(driver.startToServer(&locator), TarvikTcpSpeed::NoNetwork);
    ASSERT_EQ(screen.errors.size(), 1);
    EXPECT_EQ(screen.errors[0].code, SpeedTestErrorNoNetwork);

    FakeInterfaces::install(FakeInterfaces::Network::Wifi);
    locator.setServer(std::nullopt);
    EXPECT_EQ(driver.startToServer(&locator), TarvikTcpSpeed::NoServer);
    ASSERT_EQ(screen.errors.size(), 2);
    EXPECT_EQ(screen.errors[1].code, SpeedTestErrorNoServer);
    locator.setServer(QVariantMap{{"fqdn", 17}}); // a host name that is not a text is no host name
    EXPECT_EQ(driver.startToServer(&locator), TarvikTcpSpeed::NoServer);

    EXPECT_EQ(screen.statuses, (QList<int>{200, 200, 200})) << "no status 1: the tests never started";
    EXPECT_FALSE(driver.bTesting());
    EXPECT_TRUE(web.requests().isEmpty());
}
