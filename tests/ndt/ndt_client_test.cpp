// The NDT client against the loopback NDT test server: a whole run, the
// order of the tests, every result code and hostile servers.
#include "platform/foundation/MainThread.h"
#include "speedtest/engine/NdtFrame.h"
#include "speedtest/engine/TarvikTcpNet.h"
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ndt/NdtTestServer.h"
#include "tests/support/QtWarnings.h"

#include <QDir>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

QUOVAN_FAIL_TESTS_ON_QT_WARNINGS()

namespace quovan {
namespace {

struct Snapshot {
    int phase;
    int64_t bytes;
    float bps;
    float elapsed;
    float progress;
};

class Recorder : public TarvikTcpNetDelegate {
public:
    int TarvikTcpNetUpdate(TarvikTcpNet* net, int phase) override
    {
        allOnMainThread = allOnMainThread && isMainThread();
        const bool up = phase / 10 == 3;
        snapshots.push_back({phase, up ? net->upBytes() : net->downBytes(), up ? net->upBPS() : net->downBPS(),
                             net->elapsedTime(), net->progress()});
        phases.push_back(phase);
        return phase == abortAt ? 1 : 0;
    }
    // The phases with each run of progress reports folded into one.
    std::vector<int> folded() const
    {
        std::vector<int> out;
        for (int p : phases)
            if (out.empty() || out.back() != p)
                out.push_back(p);
        return out;
    }
    std::vector<Snapshot> of(int phase) const
    {
        std::vector<Snapshot> out;
        for (const Snapshot& s : snapshots)
            if (s.phase == phase)
                out.push_back(s);
        return out;
    }

    int abortAt = -1;
    bool allOnMainThread = true;
    std::vector<int> phases;
    std::vector<Snapshot> snapshots;
};

NdtClientConfig fastConfig(int port)
{
    NdtClientConfig config;
    config.controlPort = port;
    config.ioTimeoutSeconds = 1.0; // hostile cases wait this long, not 5 s
    config.uploadSeconds = 0.3;
    return config;
}

struct ClientRun {
    int result = -1;
    std::unique_ptr<TarvikTcpNet> net;
    std::optional<NdtSessionLog> log;
};

ClientRun runAgainst(NdtTestServer& server, NdtClientConfig config, Recorder* recorder = nullptr,
               const QString& host = "127.0.0.1")
{
    ClientRun run;
    run.net = std::make_unique<TarvikTcpNet>(config);
    run.result = run.net->connectToHost(host);
    if (run.result == 0)
        run.result = run.net->startAllTests(6, recorder);
    run.log = server.waitForSession();
    return run;
}

// A loopback port with nothing listening on it while the guard lives.
class ClosedPort {
public:
    ClosedPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~ClosedPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

QByteArray frame(int type, const QByteArray& payload) { return NdtTestServer::frame(type, payload); }

TEST(NdtClient, WholeRunReportsPhasesInOrderAndCountsEveryByte)
{
    NdtServerScript script;
    script.downloadSeconds = 0.5;
    NdtTestServer server(script);
    ASSERT_TRUE(server.ok());
    Recorder recorder;
    ClientRun run = runAgainst(server, fastConfig(server.port()), &recorder);
    ASSERT_EQ(run.result, 0);
    ASSERT_TRUE(run.log);
    const NdtSessionLog& log = *run.log;

    // Real servers list "2 4 ": upload first, then download.
    EXPECT_EQ(recorder.folded(), (std::vector<int>{30, 31, 32, 20, 21, 22}));
    EXPECT_TRUE(recorder.allOnMainThread);
    EXPECT_EQ(log.loginType, NdtMsgLogin);
    EXPECT_EQ(log.loginPayload, QByteArray("\x16", 1));
    EXPECT_EQ(run.net->hostIpStr(), "127.0.0.1");

    // Both ends agree on the bytes moved.
    EXPECT_GT(run.net->upBytes(), 0);
    EXPECT_EQ(run.net->upBytes(), log.uploadBytes);
    EXPECT_GT(run.net->downBytes(), 0);
    EXPECT_EQ(run.net->downBytes(), log.downloadBytes);

    // The upload block: printable ASCII from 0x20 with its odd wrap, repeated throughout.
    ASSERT_EQ(log.uploadHead.size(), 8192);
    EXPECT_EQ(log.uploadHead.left(3), QByteArray("\x20\x21\x22"));
    EXPECT_EQ(uint8_t(log.uploadHead[94]), 0x7E);
    EXPECT_EQ(uint8_t(log.uploadHead[95]), 0x21);
    EXPECT_EQ(uint8_t(log.uploadHead[189]), 0x00);
    EXPECT_EQ(uint8_t(log.uploadHead[190]), 0x22);
    EXPECT_TRUE(log.uploadPeriodic);

    // The client's rate in whole kilobits per second, digits only.
    bool isNumber = false;
    const double kbps = log.clientRate.toDouble(&isNumber);
    ASSERT_TRUE(isNumber) << log.clientRate.constData();
    EXPECT_FALSE(log.clientRate.contains('.'));
    EXPECT_NEAR(kbps, double(run.net->downBPS()) * 8 / 1000, 1.0);

    // The last progress report of each test carries the final values.
    const auto down = recorder.of(21);
    ASSERT_GE(down.size(), 2u);
    EXPECT_FLOAT_EQ(down.back().progress, 1.0f);
    EXPECT_EQ(down.back().bytes, run.net->downBytes());
    EXPECT_NEAR(down.front().progress, down.front().elapsed / 10, 1e-4);
    const auto up = recorder.of(31);
    ASSERT_GE(up.size(), 2u);
    // Each progress report shows the rate damped for its time; the final one is the plain mean.
    for (size_t i = 0; i + 1 < up.size(); ++i) {
        const float rate = float(double(up[i].bytes) / double(up[i].elapsed));
        EXPECT_FLOAT_EQ(up[i].bps, TarvikTcpNet::dampedUploadRate(rate, up[i].elapsed)) << "report " << i;
    }
    EXPECT_NEAR(up.back().bps, double(up.back().bytes) / up.back().elapsed,
                1e-3 * double(up.back().bytes) / up.back().elapsed);
    EXPECT_FLOAT_EQ(up.back().progress, 1.0f);

    // Done with the control connection, the client closes it.
    EXPECT_TRUE(log.clientClosedControl);
}

TEST(NdtClient, RunsTheTestsInTheServersOrder)
{
    struct Case {
        QByteArray list;
        std::vector<int> run;
        std::vector<int> phases;
    };
    const Case cases[] = {
        {"4 2", {4, 2}, {20, 21, 22, 30, 31, 32}},
        {"4", {4}, {20, 21, 22}},
        {" ", {}, {}}, // names no test
        // Only the first 30 characters count.
        {QByteArray(30, ' ') + "4", {}, {}},
        {"2" + QByteArray(7999, ' ') + "4", {2}, {30, 31, 32}},
    };
    for (const Case& c : cases) {
        NdtServerScript script;
        script.testList = c.list;
        script.runOrder = c.run;
        NdtTestServer server(script);
        Recorder recorder;
        ClientRun run = runAgainst(server, fastConfig(server.port()), &recorder);
        SCOPED_TRACE(c.list.left(40).constData());
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(recorder.folded(), c.phases);
        if (c.list == "4") {
            EXPECT_EQ(run.net->upBytes(), 0);
            EXPECT_EQ(run.net->upBPS(), 0.0f);
        }
    }
}

TEST(NdtClient, ADownloadLongerThanTheProgressSpanGoesPastOneUntilItEnds)
{
    NdtServerScript script;
    script.testList = QByteArray("4");
    script.downloadSeconds = 0.8;
    NdtTestServer server(script);
    NdtClientConfig config = fastConfig(server.port());
    config.progressSpan = 0.2; // stands for the 10 s of a real run
    Recorder recorder;
    ClientRun run = runAgainst(server, config, &recorder);
    ASSERT_EQ(run.result, 0);
    const auto reports = recorder.of(21);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_GT(reports[reports.size() - 2].progress, 1.0f);
    EXPECT_FLOAT_EQ(reports.back().progress, 1.0f);
}

TEST(NdtClient, HeartbeatsAreAnsweredAndThreeQueuePositionsTolerated)
{
    NdtServerScript script;
    script.queue = {"9990", "5", "9990", "5", "9990", "9990", "5", "0"};
    script.testList = QByteArray(" ");
    NdtTestServer server(script);
    ClientRun run = runAgainst(server, fastConfig(server.port()));
    EXPECT_EQ(run.result, 0);
    ASSERT_TRUE(run.log);
    ASSERT_EQ(run.log->waitingPayloads.size(), 4);
    for (const QByteArray& p : run.log->waitingPayloads)
        EXPECT_EQ(p, QByteArray("\x16\x00\x00", 3));
}

TEST(NdtClient, MessagesSplitAcrossReadsAreGathered)
{
    // TCP may hand over any message in pieces; the kickoff and a whole
    // message one byte at a time, and an 8224-byte version, still work.
    const NdtFault faults[] = {
        {NdtStep::Kickoff, NdtFaultAction::Split, {}},
        {NdtStep::Version, NdtFaultAction::Split, {}},
        {NdtStep::Version, NdtFaultAction::Replace, frame(NdtMsgLogin, "v" + QByteArray(8223, 'x'))},
        {NdtStep::Kickoff, NdtFaultAction::Replace, QByteArray(13, '\xff')}, // content is not looked at
    };
    for (const NdtFault& f : faults) {
        NdtServerScript script;
        script.testList = QByteArray("4");
        script.faults = {f};
        NdtTestServer server(script);
        ClientRun run = runAgainst(server, fastConfig(server.port()));
        EXPECT_EQ(run.result, 0) << int(f.step) << " " << int(f.action);
    }
}

TEST(NdtClient, BothServerOrdersOfTheDownloadVariables)
{
    for (bool before : {false, true}) {
        NdtServerScript script;
        script.testList = QByteArray("4");
        script.variablesBeforeClientRate = before;
        NdtTestServer server(script);
        Recorder recorder;
        ClientRun run = runAgainst(server, fastConfig(server.port()), &recorder);
        EXPECT_EQ(run.result, 0) << before;
        EXPECT_EQ(recorder.folded(), (std::vector<int>{20, 21, 22})) << before;
        ASSERT_TRUE(run.log);
        EXPECT_FALSE(run.log->clientRate.isEmpty());
    }
}

struct BadServer {
    std::string name;
    std::function<void(NdtServerScript&)> script;
    std::vector<int> expected; // any of these
    std::function<void(NdtClientConfig&)> config = nullptr;
};

void runTable(const std::vector<BadServer>& cases)
{
    for (const BadServer& c : cases) {
        SCOPED_TRACE(c.name);
        NdtServerScript script;
        if (c.script)
            c.script(script);
        NdtTestServer server(script);
        NdtClientConfig config = fastConfig(server.port());
        if (c.config)
            c.config(config);
        ClientRun run = runAgainst(server, config);
        EXPECT_TRUE(std::find(c.expected.begin(), c.expected.end(), run.result) != c.expected.end())
            << "got " << run.result;
        EXPECT_EQ(run.net->tcpError(), run.result);
    }
}

NdtFault at(NdtStep step, NdtFaultAction action, QByteArray bytes = {}, int test = 0)
{
    return NdtFault{step, action, std::move(bytes), test};
}

auto fault(NdtFault f)
{
    return [f](NdtServerScript& s) { s.faults = {f}; };
}

auto queue(QStringList values)
{
    return [values](NdtServerScript& s) { s.queue = values; };
}

TEST(NdtClient, EveryResultCodeOfABadServer)
{
    using A = NdtFaultAction;
    using S = NdtStep;
    static ClosedPort closed;
    const QByteArray closedPort = QByteArray::number(closed.port());
    runTable({
        {"refused test connection", fault(at(S::Prepare, A::Raw, frame(NdtTestPrepare, closedPort))), {8}},
        {"socket option refused", nullptr, {6}, [](NdtClientConfig& c) { c.ioTimeoutSeconds = -0.5; }},
        {"version lost", fault(at(S::Version, A::CloseControl)), {10}},
        {"kickoff short", fault(at(S::Kickoff, A::Raw, "12345")), {11}},
        {"queue of the wrong type", fault(at(S::Queue, A::Raw, frame(NdtMsgLogin, "0"))), {11}},
        {"queue empty", fault(at(S::Queue, A::Raw, frame(NdtSrvQueue, ""))), {11}},
        {"length 8225", fault(at(S::Version, A::Raw, QByteArray("\x02\x20\x21", 3))), {13}},
        {"length 65535", fault(at(S::Version, A::Raw, QByteArray("\x02\xff\xff", 3))), {13}},
        {"queue with a letter", queue({"5x"}), {14}},
        {"queue beyond 32 bits", queue({"3000000000"}), {14}},
        {"queue 32-bit extreme", queue({"2147483647"}), {14}},
        {"queue not a number", queue({" "}), {14}},
        {"server fault", queue({"9977"}), {14}},
        {"fourth queue position", queue({"5", "5", "5", "5", "0"}), {14}},
        {"server busy", queue({"9988"}), {15}},
        {"server busy 60 s", queue({"9999"}), {16}},
        {"version without v", [](NdtServerScript& s) { s.version = "3.7.0"; }, {17}},
        {"version of the wrong type", fault(at(S::Version, A::Raw, frame(NdtTestMsg, "v3.7"))), {17}},
        {"empty test list", fault(at(S::TestList, A::Raw, frame(NdtMsgLogin, ""))), {18}},
        {"prepare of the wrong type", fault(at(S::Prepare, A::Raw, frame(NdtTestStart, "3002"))), {19}},
        {"prepare empty", fault(at(S::Prepare, A::Raw, frame(NdtTestPrepare, ""))), {19}},
        {"port and a second number", fault(at(S::Prepare, A::Raw, frame(NdtTestPrepare, "3002 3003"))), {20}},
        {"port not a number", fault(at(S::Prepare, A::Raw, frame(NdtTestPrepare, "port"))), {20}},
        {"port 0", fault(at(S::Prepare, A::Raw, frame(NdtTestPrepare, "0"))), {20}},
        {"port 65536", fault(at(S::Prepare, A::Raw, frame(NdtTestPrepare, "65536"))), {20}},
        {"port negative", fault(at(S::Prepare, A::Raw, frame(NdtTestPrepare, "-80"))), {20}},
        {"start of the wrong type", fault(at(S::Start, A::Raw, frame(NdtTestMsg, "x"))), {21}},
        {"download stalls", fault(at(S::Stream, A::Stall, {}, NdtTestDownload)), {22}},
        {"download result missing",
         fault(at(S::ServerResult, A::Raw, frame(NdtTestFinalize, ""), NdtTestDownload)), {23}},
        {"download variables then junk", fault(at(S::Finalize, A::Raw, frame(NdtSrvQueue, "0"), NdtTestDownload)),
         {23}},
        {"upload result empty", fault(at(S::ServerResult, A::Raw, frame(NdtTestMsg, ""), NdtTestUpload)), {23}},
        {"upload without finalize", fault(at(S::Finalize, A::Raw, frame(NdtTestMsg, "1"), NdtTestUpload)), {23}},
    });
}

TEST(NdtClient, EarlyCloseAtEveryStep)
{
    using S = NdtStep;
    struct Case {
        S step;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {S::Login, {11}},     {S::Kickoff, {11}},  {S::Queue, {10}},        {S::Version, {10}},
        {S::TestList, {10}},  {S::Prepare, {10}},  {S::Start, {10}},        {S::Stream, {10}},
        {S::ServerResult, {10}}, {S::Variables, {10}}, {S::ClientRate, {5, 10}}, {S::Finalize, {10}},
        {S::Results, {0}},
    };
    std::vector<BadServer> table;
    for (const Case& c : cases)
        for (int test : {NdtTestUpload, NdtTestDownload}) {
            if (test == NdtTestUpload && (c.step == S::Variables || c.step == S::ClientRate))
                continue;
            table.push_back({"early close at step " + std::to_string(int(c.step)) + " of test " + std::to_string(test),
                             [c, test](NdtServerScript& s) {
                                 s.testList = QByteArray::number(test);
                                 s.faults = {at(c.step, NdtFaultAction::CloseControl, {}, test)};
                             },
                             c.expected});
        }
    runTable(table);
}

TEST(NdtClient, TruncatedFramesAndSilentServersEndWithinTheTimeOut)
{
    using A = NdtFaultAction;
    using S = NdtStep;
    runTable({
        {"silent after login", fault(at(S::Kickoff, A::Silent)), {11}},
        {"silent queue", fault(at(S::Queue, A::Silent)), {10}},
        {"header cut short", fault(at(S::Version, A::Raw, QByteArray("\x02\x00", 2))), {10}},
        {"payload cut short", fault(at(S::Version, A::Raw, QByteArray("\x02\x00\x05v3", 5))), {10}},
        {"silent after the download", fault(at(S::ServerResult, A::Silent, {}, NdtTestDownload)), {10}},
    });
}

TEST(NdtClient, UploadRateDampingBands)
{
    const struct {
        double seconds;
        float factor;
    } bands[] = {
        {0.0, 1.0f / 6}, {0.49, 1.0f / 6}, {0.5, 0.25f}, {0.99, 0.25f},
        {1.0, 0.5f},     {1.99, 0.5f},     {2.0, 1.0f},  {9.5, 1.0f},
    };
    for (const auto& b : bands)
        EXPECT_FLOAT_EQ(TarvikTcpNet::dampedUploadRate(600.0f, b.seconds), 600.0f * b.factor) << b.seconds << " s";
}

TEST(NdtClient, TricklingAndEndlessControlMessagesEndWithinTheirBounds)
{
    using A = NdtFaultAction;
    using S = NdtStep;
    runTable({
        // 11 bytes at 0.3 s each: every byte comes within the time-out, the message does not.
        {"trickled version", fault(at(S::Version, A::Trickle)), {NdtReadFailed}},
        {"trickled queue message",
         [](NdtServerScript& s) {
             s.trickleSeconds = 0.5;
             s.faults = {at(S::Queue, A::Trickle)};
         },
         {NdtReadFailed}},
        {"endless heartbeats",
         [](NdtServerScript& s) {
             s.trickleSeconds = 0.05;
             s.faults = {at(S::Queue, A::Endless, "9990")};
         },
         {NdtQueueFault}, [](NdtClientConfig& c) { c.queueSeconds = 0.6; }},
        {"the queue's limit passes while a heartbeat is awaited",
         [](NdtServerScript& s) {
             s.trickleSeconds = 0.9;
             s.faults = {at(S::Queue, A::Endless, "9990")};
         },
         {NdtQueueFault}, [](NdtClientConfig& c) { c.queueSeconds = 1.2; }},
    });
}

TEST(NdtClient, ADownloadWithoutEndIsEndedByTheClientAndCountsWhatArrived)
{
    for (NdtFaultAction action : {NdtFaultAction::Endless, NdtFaultAction::Trickle}) {
        SCOPED_TRACE(action == NdtFaultAction::Endless ? "endless" : "trickling");
        NdtServerScript script;
        script.testList = QByteArray("4");
        script.trickleSeconds = 0.2; // within the client's time-out of 1 s
        script.faults = {at(NdtStep::Stream, action, {}, NdtTestDownload)};
        NdtTestServer server(script);
        NdtClientConfig config = fastConfig(server.port());
        config.downloadLimitSeconds = 0.8;
        Recorder recorder;
        ClientRun run = runAgainst(server, config, &recorder);
        ASSERT_EQ(run.result, 0) << "the server's results follow once the client closed the stream";
        ASSERT_TRUE(run.log);
        EXPECT_TRUE(run.log->downloadCutByClient) << "the server's own limit ended it";
        EXPECT_GT(run.net->downBytes(), 0);
        EXPECT_LE(run.net->downBytes(), run.log->downloadBytes);
        EXPECT_GE(run.net->elapsedTime(), 0.8f);
        EXPECT_FLOAT_EQ(run.net->downBPS(), float(double(run.net->downBytes()) / double(run.net->elapsedTime())));
        EXPECT_EQ(recorder.folded(), (std::vector<int>{20, 21, 22}));
    }
}

// The client's clock while its download streams: each reading is 50 ms later
// than the one before and takes 1 ms, so a sender at full speed always has
// data waiting when the client reads again (it never finds the socket empty).
class SteppedDownload : public Recorder {
public:
    SteppedDownload()
    {
        TarvikTcpNet::setClockForTesting([this] {
            if (stepping_) {
                skew_ += 0.05;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() + skew_;
        });
    }
    ~SteppedDownload() override { TarvikTcpNet::setClockForTesting({}); }
    int TarvikTcpNetUpdate(TarvikTcpNet* net, int phase) override
    {
        Recorder::TarvikTcpNetUpdate(net, phase);
        if (phase == NdtPhaseDownloadBegin)
            stepping_ = true;
        else if (phase != NdtPhaseDownloadProgress)
            stepping_ = false;
        // Far past any limit of the client's: the stream would go on for ever.
        return phase == NdtPhaseDownloadProgress && net->elapsedTime() > 60 ? 1 : 0;
    }

private:
    bool stepping_ = false;
    double skew_ = 0;
};

TEST(NdtClient, ADownloadWithDataAlwaysWaitingEndsAtTheDefaultLimit)
{
    NdtServerScript script;
    script.testList = QByteArray("4");
    script.faults = {at(NdtStep::Stream, NdtFaultAction::Endless, {}, NdtTestDownload)};
    NdtTestServer server(script);
    NdtClientConfig config = fastConfig(server.port()); // the download's limit left as it is
    config.ioTimeoutSeconds = 5; // the stepped clock makes the server's results seconds later
    SteppedDownload clock;
    ClientRun run = runAgainst(server, config, &clock);
    ASSERT_EQ(run.result, 0);
    ASSERT_TRUE(run.log);
    EXPECT_TRUE(run.log->downloadCutByClient);
    EXPECT_GE(run.net->elapsedTime(), 15.0f);
    EXPECT_LT(run.net->elapsedTime(), 15.5f) << "ended by the client at 15 s";
    EXPECT_GT(run.net->downBytes(), 0);
}

TEST(NdtClient, AnUploadTheServerNeverReadsEndsByTheTimeOuts)
{
    NdtServerScript script;
    script.testList = QByteArray("2");
    script.faults = {at(NdtStep::Stream, NdtFaultAction::Stall, {}, NdtTestUpload)};
    NdtTestServer server(script);
    NdtClientConfig config = fastConfig(server.port());
    config.uploadSeconds = 30; // the send time-out, not the test length, must end the stream
    Recorder recorder;
    ClientRun run = runAgainst(server, config, &recorder);
    // The stream ends when a write stalls; the server's result then never comes.
    EXPECT_EQ(run.result, NdtReadFailed);
    EXPECT_GT(run.net->upBytes(), 0);
    ASSERT_FALSE(recorder.snapshots.empty());
    EXPECT_EQ(recorder.snapshots.back().phase, 31);
    EXPECT_FLOAT_EQ(recorder.snapshots.back().progress, 1.0f);
}

TEST(NdtClient, AnUploadBlockNotTakenWholeWithinTheTimeOutEndsTheStream)
{
    // The server stops reading for longer than the client's time-out, then
    // reads again: the few bytes the kernel still takes meanwhile are no
    // progress, so the stream ends at the first time-out, not at its length.
    NdtServerScript script;
    script.testList = QByteArray("2");
    script.stallSeconds = 1.5;
    script.faults = {at(NdtStep::Stream, NdtFaultAction::Stall, {}, NdtTestUpload)};
    NdtTestServer server(script);
    NdtClientConfig config = fastConfig(server.port());
    config.uploadSeconds = 8;
    Recorder recorder;
    ClientRun run = runAgainst(server, config, &recorder);
    ASSERT_EQ(run.result, 0) << "the server's results come once it reads again";
    ASSERT_TRUE(run.log);
    EXPECT_LT(run.net->elapsedTime(), config.uploadSeconds) << "the stalled block, not the test's length, ended it";
    EXPECT_EQ(run.log->uploadBytes, run.net->upBytes()) << "every byte written reached the server";
    EXPECT_TRUE(run.log->uploadPeriodic) << "a block cut short was not sent again from its start";
    EXPECT_EQ(recorder.folded(), (std::vector<int>{30, 31, 32}));
}

TEST(NdtClient, ConnectionFailures)
{
    ClosedPort closed;
    TarvikTcpNet refused(fastConfig(closed.port()));
    EXPECT_EQ(refused.connectToHost("127.0.0.1"), NdtConnectFailed);
    // A name that cannot be valid fails inside the resolver (nothing is sent).
    TarvikTcpNet unresolved(fastConfig(closed.port()));
    EXPECT_EQ(unresolved.connectToHost("a..b"), NdtResolveFailed);
    EXPECT_TRUE(unresolved.hostIpStr().isEmpty());
}

TEST(NdtClient, ConnectionsWhoseSynsAreDroppedEndAtTheConnectTimeOut)
{
    QUOVAN_REQUIRE_ROOT();
    struct Case {
        const char* what;
        const char* rule; // %1: the control port
        std::vector<QString> events; // of the server's session, if any
    };
    const Case cases[] = {
        {"control connection", "tcp dport %1", {}},
        {"test connection", "tcp dport != %1", {"login", "kickoff", "queue 0", "version", "list", "prepare 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetNamespace ns;
        ASSERT_TRUE(ns.ok());
        EnterNetNamespace inside(ns);
        ASSERT_TRUE(inside.ok());
        NdtServerScript script;
        script.testList = QByteArray("4");
        NdtTestServer server(script); // its thread serves inside the namespace
        ASSERT_TRUE(server.ok());
        QString out;
        ASSERT_TRUE(ns.exec(QStringLiteral("nft add table inet qvtest && nft add chain inet qvtest in "
                                           "'{ type filter hook input priority 0 ; }' && nft add rule inet qvtest in "
                                           "tcp flags '&' '(syn|ack)' == syn %1 drop")
                                .arg(QString::fromLatin1(c.rule).arg(server.port())),
                            &out))
            << out.toStdString();
        NdtClientConfig config = fastConfig(server.port());
        config.connectTimeoutSeconds = 0.3;
        TarvikTcpNet net(config);
        int result = net.connectToHost("127.0.0.1");
        if (result == 0)
            result = net.startAllTests(6, nullptr);
        EXPECT_EQ(result, NdtConnectFailed);
        EXPECT_EQ(net.tcpError(), NdtConnectFailed);
        if (!c.events.empty()) {
            const auto log = server.waitForSession();
            ASSERT_TRUE(log);
            EXPECT_EQ(log->events, QStringList(c.events.begin(), c.events.end()));
        }
    }
}

// Runs body in a child process that sees the host name "qvmulti" at ::1 and
// then at 127.0.0.1 (a private /etc/hosts in its own mount namespace); the
// child's exit code, or -1 when such a child cannot be made.
int inChildWithTwoAddresses(const std::function<int()>& body)
{
    QByteArray path = (QDir::tempPath() + "/qv-hosts-XXXXXX").toLocal8Bit();
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return -1;
    const char hosts[] = "127.0.0.1 localhost\n::1 qvmulti\n127.0.0.1 qvmulti\n";
    const bool written = ::write(fd, hosts, sizeof hosts - 1) == ssize_t(sizeof hosts - 1);
    ::close(fd);
    const pid_t child = written ? ::fork() : -1;
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(path.constData(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(200);
        ::_exit(body());
    }
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    ::unlink(path.constData());
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) == 200)
        return -1;
    return WEXITSTATUS(status);
}

TEST(NdtClient, OnlyTheFirstControlAddressIsTriedButEveryTestAddress)
{
    QUOVAN_REQUIRE_ROOT();
    // The control server listens on 127.0.0.1 alone; the name's first address is ::1.
    const int control = inChildWithTwoAddresses([] {
        NdtTestServer server;
        TarvikTcpNet net(fastConfig(server.port()));
        return net.connectToHost("qvmulti");
    });
    if (control == -1)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(control, NdtConnectFailed);

    // Control on ::1; the test ports are on 127.0.0.1, the name's second address.
    const int tests = inChildWithTwoAddresses([] {
        NdtServerScript script;
        script.controlOnIpv6 = true;
        script.testList = QByteArray("2 4");
        NdtTestServer server(script);
        TarvikTcpNet net(fastConfig(server.port()));
        int result = net.connectToHost("qvmulti");
        if (result == 0 && net.hostIpStr() != "::1")
            result = 99;
        if (result == 0)
            result = net.startAllTests(6, nullptr);
        if (result == 0 && (net.upBytes() == 0 || net.downBytes() == 0))
            result = 98;
        return result;
    });
    EXPECT_EQ(tests, 0);
}

TEST(NdtClient, NoSocketForTheControlConnection)
{
    NdtTestServer server;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    for (int fd; (fd = ::dup(0)) >= 0;)
        held.push_back(fd);
    TarvikTcpNet net(fastConfig(server.port()));
    const int result = net.connectToHost("127.0.0.1");
    for (int fd : held)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(result, NdtNoSocket);
}

TEST(NdtClient, LoginThatCannotBeSentFails)
{
    NdtServerScript script;
    script.faults = {at(NdtStep::Login, NdtFaultAction::Reset)};
    NdtTestServer server(script);
    TarvikTcpNet net(fastConfig(server.port()));
    ASSERT_EQ(net.connectToHost("127.0.0.1"), 0);
    // On loopback the reset reaches the client's socket within the server's close.
    ASSERT_TRUE(server.waitForEvent("reset"));
    EXPECT_EQ(net.startAllTests(6, nullptr), NdtSendFailed);
}

TEST(NdtClient, AbortAnsweredToTheDownloadsStartReadsNothingMore)
{
    NdtServerScript script;
    script.testList = QByteArray("4");
    NdtTestServer server(script);
    Recorder recorder;
    recorder.abortAt = 20;
    ClientRun run = runAgainst(server, fastConfig(server.port()), &recorder);
    EXPECT_EQ(run.result, NdtAbortedByDelegate);
    EXPECT_EQ(recorder.phases, std::vector<int>{20});
    ASSERT_TRUE(run.log); // the server saw the control connection go
    EXPECT_FALSE(run.log->events.contains("start 4"));
}

TEST(NdtClient, ALongDownloadCountsPast32Bits)
{
    NdtServerScript script;
    script.testList = QByteArray("4");
    script.downloadSeconds = 0;
    script.downloadMinBytes = (int64_t(1) << 31) + 8192;
    NdtTestServer server(script);
    Recorder recorder;
    NdtClientConfig config = fastConfig(server.port());
    config.downloadLimitSeconds = 300; // a loaded machine may need longer than 15 s for 2 GiB
    ClientRun run = runAgainst(server, config, &recorder);
    ASSERT_EQ(run.result, 0);
    ASSERT_TRUE(run.log);
    EXPECT_GT(run.net->downBytes(), int64_t(1) << 31);
    EXPECT_EQ(run.net->downBytes(), run.log->downloadBytes);
    EXPECT_GT(run.net->downBPS(), 0.0f);
}

TEST(NdtClient, InBackgroundTheMainThreadKeepsRunning)
{
    NdtServerScript script;
    script.downloadSeconds = 0.5;
    NdtTestServer server(script);
    Recorder recorder;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QEventLoop loop;
    int result = -1;
    auto net = std::make_shared<TarvikTcpNet>(fastConfig(server.port()));
    TarvikTcpNet::startInBackground(net, "127.0.0.1", 6, &recorder, [&](int r) {
        result = r;
        EXPECT_TRUE(isMainThread());
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(recorder.allOnMainThread);
    EXPECT_EQ(recorder.folded(), (std::vector<int>{30, 31, 32, 20, 21, 22}));
    EXPECT_GT(ticks, 0); // a blocked main thread would not have ticked at all
    EXPECT_GT(net->downBytes(), 0);
}

} // namespace
} // namespace quovan
