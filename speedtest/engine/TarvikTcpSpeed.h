#pragma once
// Runs one speed test from start to result and reports every step to its
// delegate (the speed-test screen): the network, the external address, three
// pings of the test server, the NDT upload and download (on a worker thread
// of the NDT client, every report handled here on the main thread), the
// result record, and after the screen added the route trace, its submission
// to the web service. One process-wide driver (defaultModel).
#include "platform/net/HttpConnection.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/TarvikTcpNet.h"

#include <QByteArray>
#include <QList>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace quovan {

class TarvikTcpSpeed;
class TarvikTcpSrvr;
class VazPing;
struct VazError;

// Statuses reported to the delegate.
enum SpeedTestStatus : int {
    SpeedTestStarted = 1,
    SpeedTestAddressRequested = 2,
    SpeedTestAddressArrived = 3,
    SpeedTestPingBegins = 10,
    SpeedTestPingReply = 11,
    SpeedTestPingDone = 12,
    SpeedTestDownloadBegins = 20,
    SpeedTestDownloadProgress = 21,
    SpeedTestDownloadDone = 22,
    SpeedTestUploadBegins = 30,
    SpeedTestUploadProgress = 31,
    SpeedTestUploadDone = 32,
    SpeedTestSubmitted = 40,
    SpeedTestSubmitReply = 41,
    SpeedTestComplete = 100,
    SpeedTestEnded = 200, // without a result (abort or error)
};

// Codes of the driver's errors (domain kSpeedTestErrorDomain); 100 + n is NDT client error n.
enum SpeedTestError : int {
    SpeedTestErrorNoNetwork = 1,
    SpeedTestErrorNoServer = 3,
    SpeedTestErrorPing = 6,
    SpeedTestErrorNdtBase = 100,
};
inline const QString kSpeedTestErrorDomain = QStringLiteral("com.dravonel.speedtest.error");

class TarvikTcpSpeedDelegate {
public:
    virtual ~TarvikTcpSpeedDelegate() = default;
    // Main thread. 1 asks the driver to stop; anything else lets it go on.
    virtual int TarvikTcpSpeedUpdateStatus(TarvikTcpSpeed* driver, int status) { return 0; }
    // Main thread. 2 lets the driver go on; anything else ends the test.
    virtual int TarvikTcpSpeedTestError(TarvikTcpSpeed* driver, const TarvikError& error) { return 0; }
};

class TarvikTcpSpeed : public HttpConnectionDelegate {
public:
    // Results of startToServer.
    enum StartResult : int { Started = 0, NoNetwork = 1, NoServer = 3, StillEnding = 4 };

    static TarvikTcpSpeed& defaultModel();

    TarvikTcpSpeed();
    ~TarvikTcpSpeed() override;
    TarvikTcpSpeed(const TarvikTcpSpeed&) = delete;
    TarvikTcpSpeed& operator=(const TarvikTcpSpeed&) = delete;

    TarvikTcpSpeedDelegate* delegate() const { return delegate_; }
    void setDelegate(TarvikTcpSpeedDelegate* delegate) { delegate_ = delegate; }

    // Starts a test with the locator's server: 0 started, 1 no network and 3
    // no server (both also reported as errors), 4 refused because the
    // previous test is still ending (its NDT exchange has not returned yet).
    int startToServer(TarvikTcpSrvr* locator);
    // The user's abort, at any moment of a test: the NDT exchange stops in
    // whatever it waits for (the server's queue or login, a connection, a
    // stream, a test's results) and the test ends with error 102; between
    // pings it ends at once. The answers to the reports stay the way an abort
    // is asked for during them.
    void abortTest();
    // Submits the results (after the screen has put the trace into them).
    void submitTestResults();
    // A submission is awaiting its reply (or its time-out).
    bool isSubmitting() const { return !connectSubmit_.isNull(); }

    const std::optional<QVariantMap>& results() const { return results_; }
    void setResults(const std::optional<QVariantMap>& results) { results_ = results; }
    const std::optional<QVariantMap>& submitResponse() const { return submitResponse_; }
    void setSubmitResponse(const std::optional<QVariantMap>& response) { submitResponse_ = response; }

    bool bTesting() const { return bTesting_; }
    // The NDT exchange has not returned yet (a start meanwhile is refused with StillEnding).
    bool ndtExchangeRunning() const { return net_ != nullptr; }
    int ifa() const { return ifa_; }
    const QString& testName() const { return testName_; }
    const QDateTime& testDate() const { return testDate_; }
    float downElapTime() const { return downElapTime_; }
    float upElapTime() const { return upElapTime_; }
    float downBPS() const { return downBPS_; }
    float upBPS() const { return upBPS_; }
    qint64 downBytes() const { return downBytes_; }
    qint64 upBytes() const { return upBytes_; }
    float progress() const { return progress_; }
    float pingRspTime() const { return pingRspTime_; }

    // The running mean after one more reply: the product in single precision,
    // the rest in double, stored as float.
    static float pingMean(float mean, int count, double roundTripMs);

    // Tests: time-outs and durations of the NDT client (nullopt: the defaults).
    static void setNdtConfigForTesting(const std::optional<NdtClientConfig>& config);

    // Callbacks of the pinger, the NDT client and the web requests.
    void VazPingError(VazPing& ping, const VazError* error);
    int TarvikTcpNetUpdate(TarvikTcpNet* net, int phase);
    void connectionDidReceiveResponse(HttpConnection* connection, int statusCode) override;
    void connectionDidReceiveData(HttpConnection* connection, const QByteArray& data) override;
    void connectionDidFail(HttpConnection* connection, const QString& error) override;
    void connectionDidFinishLoading(HttpConnection* connection) override;

private:
    struct PingRelay;
    struct NdtRelay;

    bool goesOn(int run) const;
    void launchThreadedNetSpeed();
    void sendIpRequest();
    void testPing(const QString& host);
    void testSpeed();
    void ndtFinished(TarvikTcpNet* net, int result);
    void setTestResults(const TarvikTcpNet& net);
    QString getSSID();
    QString getCarrierInfo();
    void updateStatus(int status);
    void endByAbort(); // bTesting off, status 200
    void netSpeedError(int code, const QVariantMap& errorInfo);
    bool callDelegateForStatus(int status, int run); // false: not sent, the test has ended
    void callDelegateForError(const TarvikError& error);
    void dropRunOutstanding();
    void detachSubmission();
    void dropFailed(HttpConnection* connection);
    static void cancel(QPointer<HttpConnection>& connection, QByteArray& buffer);

    TarvikTcpSpeedDelegate* delegate_ = nullptr;
    bool bTesting_ = false;
    int ifa_ = 0;
    QString testName_;
    QDateTime testDate_;
    QString ssid_;
    QString carrier_;
    std::optional<int> MCC_;
    std::optional<int> MNC_;
    std::optional<int> signalStrength_;
    float downElapTime_ = 0;
    qint64 downBytes_ = 0;
    float downBPS_ = 0;
    float upElapTime_ = 0;
    qint64 upBytes_ = 0;
    float upBPS_ = 0;
    bool downRan_ = false; // the direction's stream ended in this test
    bool upRan_ = false;
    float pingRspTime_ = 0;
    float progress_ = 0;
    TarvikTcpSrvr* testServer_ = nullptr;
    QString testHost_;
    QString clientHost_;
    QString clientExtIP_;
    QString clientIntIP_;
    QString UUID_;
    std::optional<QVariantMap> results_;
    std::optional<QVariantMap> submitResponse_;
    bool bAbort_ = false;
    int reportDepth_ = 0; // inside a report to the delegate
    int runId_ = 0;
    std::shared_ptr<VazPing> ping_;
    std::shared_ptr<PingRelay> pingRelay_;
    QString pingHost_;
    int pingCount_ = 0;
    std::shared_ptr<TarvikTcpNet> net_;
    std::shared_ptr<NdtRelay> ndtRelay_;
    QPointer<HttpConnection> connectMyIp_;
    QByteArray rspMyIp_;
    QPointer<HttpConnection> connectSubmit_;
    QByteArray rspSubmit_;
    QList<QPointer<HttpConnection>> detachedSubmissions_;
};

} // namespace quovan
