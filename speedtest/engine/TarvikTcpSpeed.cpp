/*
 * Drives a speed test as a chain of steps in which each asynchronous step is begun from the
 * callback of the one before. startToServer clears the last test's values, picks network and
 * server and launches; ping replies lead to testSpeed, and the end of the NDT exchange leads to
 * ndtFinished, which builds the record. Reports go through callDelegateForStatus or
 * callDelegateForError, whose answers land in bAbort_, while runId_ tells a step whether its test
 * is still the current one. The web requests run beside the chain and are matched by connection
 * pointer. submitTestResults is a separate call that needs the finished record.
 */
#include "speedtest/engine/TarvikTcpSpeed.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/HttpJson.h"
#include "platform/services/CarrierInfo.h"
#include "platform/services/Resources.h"
#include "platform/services/WifiInfo.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/engine/TarvikTcpSrvr.h"
#include "toolkit/net/VazDevice.h"
#include "toolkit/net/VazPing.h"

#include <QMutex>

namespace quovan {

namespace {

// Empty means the client's own defaults. testSpeed reads it when it creates a client, so a change
// reaches the next exchange, not one already running.
std::optional<NdtClientConfig>& ndtConfigOverride()
{
    static std::optional<NdtClientConfig> config;
    return config;
}

// Parses a decimal code. " 026 " gives 26, so leading zeros are lost; null, empty or non-numeric
// text gives nullopt, which keeps an unknown code apart from a real 0.
std::optional<int> codeValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (text.isNull() || !ok)
        return std::nullopt;
    return value;
}

} // namespace

// The pinger and the NDT client call back through these relays; a run that
// ended (or a driver that went) cuts its relay loose, so a late report of an
// earlier run reaches nobody.
struct TarvikTcpSpeed::PingRelay : VazPingDelegate {
    // Not owned; null once the relay has been cut loose, after which pings are dropped.
    TarvikTcpSpeed* driver;
    explicit PingRelay(TarvikTcpSpeed* d) : driver(d) {}
    void VazPingError(VazPing& ping, const VazError* error) override
    {
        if (driver)
            driver->VazPingError(ping, error);
    }
};

struct TarvikTcpSpeed::NdtRelay : TarvikTcpNetDelegate {
    TarvikTcpSpeed* driver;
    explicit NdtRelay(TarvikTcpSpeed* d) : driver(d) {}
    int TarvikTcpNetUpdate(TarvikTcpNet* net, int phase) override
    {
        // A relay without a driver answers 1, and any non-zero answer makes the client abort its
        // run.
        return driver ? driver->TarvikTcpNetUpdate(net, phase) : 1;
    }
};

TarvikTcpSpeed& TarvikTcpSpeed::defaultModel()
{
    static QMutex lock;
    QMutexLocker guard(&lock);
    // Never deleted, so the destructor does not run for this instance at program exit.
    static TarvikTcpSpeed* shared = new TarvikTcpSpeed();
    return *shared;
}

TarvikTcpSpeed::TarvikTcpSpeed() = default;

// An exchange still running is not waited for: its relay stays alive in the done callback, but
// with driver null it no longer touches this object. Detached submissions are cancelled here too,
// since this object is their delegate.
TarvikTcpSpeed::~TarvikTcpSpeed()
{
    dropRunOutstanding();
    if (ndtRelay_)
        ndtRelay_->driver = nullptr;
    cancel(connectSubmit_, rspSubmit_);
    for (QPointer<HttpConnection>& c : detachedSubmissions_)
        if (c)
            c->cancel();
}

// A submission still under way when the next test starts goes on to the
// service (the result must not be lost), but its reply no longer counts.
void TarvikTcpSpeed::detachSubmission()
{
    // A QPointer turns null when its connection is deleted, so this removes the submissions that
    // are gone and keeps the list from growing.
    detachedSubmissions_.removeAll(QPointer<HttpConnection>());
    if (connectSubmit_)
        detachedSubmissions_.append(connectSubmit_);
    // Forgotten without cancel: the request goes on, but its callbacks no longer match
    // connectSubmit_ and are ignored.
    connectSubmit_ = nullptr;
    rspSubmit_.clear();
}

void TarvikTcpSpeed::setNdtConfigForTesting(const std::optional<NdtClientConfig>& config)
{
    ndtConfigOverride() = config;
}

// count is the number of replies already in mean, so 0 yields the new time itself. Replies of 30,
// 20 and 40 ms give 30, then (20 + 30) / 2 = 25, then (40 + 50) / 3 = 30.
float TarvikTcpSpeed::pingMean(float mean, int count, double roundTripMs)
{
    const float product = mean * float(count);
    return float((roundTripMs + double(product)) / double(count + 1));
}

void TarvikTcpSpeed::cancel(QPointer<HttpConnection>& connection, QByteArray& buffer)
{
    if (connection)
        connection->cancel();
    connection = nullptr;
    buffer.clear();
}

// What a previous run may still have under way: its pings and address request.
void TarvikTcpSpeed::dropRunOutstanding()
{
    // Cut before it is released, because a copy of the pointer held elsewhere would otherwise
    // still reach the driver.
    if (pingRelay_)
        pingRelay_->driver = nullptr;
    pingRelay_.reset();
    ping_.reset();
    cancel(connectMyIp_, rspMyIp_);
}

int TarvikTcpSpeed::startToServer(TarvikTcpSrvr* locator)
{
    // The NDT exchange of an ended test may still be returning (it stops at
    // its next report or time-out); a new test waits until it has.
    if (bTesting_ || net_)
        return StillEnding;
    dropRunOutstanding();
    detachSubmission();

    testName_.clear();
    clientIntIP_.clear();
    clientExtIP_.clear();
    clientHost_.clear();
    ssid_.clear();
    carrier_.clear();
    MCC_.reset();
    MNC_.reset();
    signalStrength_.reset();
    ifa_ = 0;
    // Nothing of the previous test may reach this one's record.
    downBPS_ = upBPS_ = 0;
    downBytes_ = upBytes_ = 0;
    downElapTime_ = upElapTime_ = 0;
    downRan_ = upRan_ = false;
    progress_ = 0;

    VazDevice device;
    if (!device.isCellOrWifi()) {
        // The error is reported before this call returns. Even an answer of 2 does not start the
        // test: the caller still gets NoNetwork.
        netSpeedError(SpeedTestErrorNoNetwork, {});
        return NoNetwork;
    }
    // ifa_ is 2 on Wi-Fi and 3 on cellular, and the test is named after the network or the carrier
    // accordingly.
    if (device.isWifi()) {
        ifa_ = 2;
        testName_ = ssid_ = getSSID();
    } else {
        ifa_ = 3;
        testName_ = getCarrierInfo();
    }
    clientIntIP_ = device.ip4AddrStr();

    // Not owned, and read again in setTestResults, so the locator must outlive the test.
    testServer_ = locator;
    testHost_ = locator ? locator->serverURL() : QString();
    if (testHost_.isEmpty()) {
        testHost_.clear();
        netSpeedError(SpeedTestErrorNoServer, {});
        return NoServer;
    }
    UUID_ = VazDevice::defaultDevice().uniqueIdentifier();
    // The first reports are made inside this call, so Started does not promise that the test is
    // still running when the caller sees it.
    launchThreadedNetSpeed();
    return Started;
}

QString TarvikTcpSpeed::getSSID()
{
    return WifiInfo::currentSsid();
}

// Besides returning the name, fills carrier_, MCC_ and MNC_ for the record.
QString TarvikTcpSpeed::getCarrierInfo()
{
    const CarrierFacts facts = CarrierInfo::current();
    carrier_ = facts.carrierName;
    MCC_ = codeValue(facts.mobileCountryCode);
    MNC_ = codeValue(facts.mobileNetworkCode);
    return carrier_;
}

// A delegate may start the next test from inside a report of this one (its
// run loop passes handle input); the steps of this one then stop there.
bool TarvikTcpSpeed::goesOn(int run) const
{
    return run == runId_ && !bAbort_;
}

void TarvikTcpSpeed::launchThreadedNetSpeed()
{
    const int run = ++runId_;
    bAbort_ = false;
    // Must be set before the first report: callDelegateForStatus drops the reports of a test's
    // steps while it is false.
    bTesting_ = true;
    updateStatus(SpeedTestStarted);
    if (!goesOn(run))
        return; // the screen stopped it at once: no later step runs
    // Not waited for: the pings begin at once, and the reply may arrive at any later point of the
    // test.
    sendIpRequest();
    if (!goesOn(run))
        return;
    testPing(testHost_);
}

void TarvikTcpSpeed::sendIpRequest()
{
    cancel(connectMyIp_, rspMyIp_);
    HttpRequest request;
    request.url = HttpRequest::urlFromBase(SpeedTestSettings::serviceAddress(), QStringLiteral("/FindMyIp.php"));
    connectMyIp_ = HttpConnection::start(request, this);
    updateStatus(SpeedTestAddressRequested);
}

void TarvikTcpSpeed::testPing(const QString& host)
{
    const int run = runId_;
    updateStatus(SpeedTestPingBegins);
    if (run != runId_)
        return;
    // The record's date is the moment the pings begin, not the moment the test ends.
    testDate_ = Clock::now();
    pingCount_ = 0;
    pingRspTime_ = 0;
    if (bAbort_)
        return;
    pingHost_ = host;
    pingRelay_ = std::make_shared<PingRelay>(this);
    ping_ = VazPing::createWithDelegate(pingRelay_);
    ping_->pingHost(host);
}

// Called for replies as well as failures; a reply has a null error. Each reply starts the next
// ping, so they never overlap: replies one and two report status 11, the third reports 12 and
// leads to the NDT exchange. A single failure ends the test.
void TarvikTcpSpeed::VazPingError(VazPing& ping, const VazError* error)
{
    if (!bTesting_ || ping_.get() != &ping)
        return;
    if (error) {
        dropRunOutstanding();
        netSpeedError(SpeedTestErrorPing, {});
        return;
    }
    const int run = runId_;
    pingRspTime_ = pingMean(pingRspTime_, pingCount_, ping.responseTime());
    ++pingCount_;
    if (pingCount_ < 3) {
        updateStatus(SpeedTestPingReply);
        // endByAbort releases ping_, so it has to be checked again after the report.
        if (goesOn(run) && ping_)
            ping_->pingHost(pingHost_);
        return;
    }
    // Only the pinger is released. dropRunOutstanding would also cancel the address request, whose
    // reply may still be wanted.
    if (pingRelay_)
        pingRelay_->driver = nullptr;
    pingRelay_.reset();
    ping_.reset();
    updateStatus(SpeedTestPingDone);
    if (goesOn(run))
        testSpeed();
}

void TarvikTcpSpeed::testSpeed()
{
    // Cleared before the exchange, so a test that fails in it leaves no older record to be
    // submitted.
    results_.reset();
    const auto config = ndtConfigOverride();
    net_ = config ? std::make_shared<TarvikTcpNet>(*config) : std::make_shared<TarvikTcpNet>();
    ndtRelay_ = std::make_shared<NdtRelay>(this);
    TarvikTcpNet* net = net_.get();
    std::shared_ptr<NdtRelay> relay = ndtRelay_;
    TarvikTcpNet::startInBackground(net_, testHost_, NdtTestUpload | NdtTestDownload, relay.get(),
                                    [this, net, relay](int result) {
                                        if (relay->driver)
                                            ndtFinished(net, result);
                                    });
}

int TarvikTcpSpeed::TarvikTcpNetUpdate(TarvikTcpNet* net, int phase)
{
    if (net != net_.get())
        return 1;
    // Figures are copied at the progress phases alone; the client's last progress report carries
    // the final ones. Phase numbers equal the driver's statuses and are passed on unchanged.
    if (phase == NdtPhaseDownloadProgress) {
        downBPS_ = net->downBPS();
        downBytes_ = net->downBytes();
        downElapTime_ = net->elapsedTime();
        progress_ = net->progress();
    } else if (phase == NdtPhaseUploadProgress) {
        upBPS_ = net->upBPS();
        upBytes_ = net->upBytes();
        upElapTime_ = net->elapsedTime();
        progress_ = net->progress();
    } else if (phase == NdtPhaseDownloadDone) {
        downRan_ = true;
    } else if (phase == NdtPhaseUploadDone) {
        upRan_ = true;
    }
    updateStatus(phase);
    return bAbort_ ? 1 : 0;
}

void TarvikTcpSpeed::ndtFinished(TarvikTcpNet* net, int result)
{
    if (net != net_.get())
        return;
    // Keeps the client alive for setTestResults after net_ is released. net_ must go before the
    // reports below, as startToServer refuses a new test while it is set.
    const std::shared_ptr<TarvikTcpNet> keep = net_;
    net_.reset();
    if (ndtRelay_)
        ndtRelay_->driver = nullptr;
    ndtRelay_.reset();
    if (result != 0) {
        // Client result 15, a busy server, becomes error 115; a cancelled exchange, result 2,
        // becomes 102.
        netSpeedError(SpeedTestErrorNdtBase + result, {});
        return;
    }
    if (!bTesting_)
        return; // ended meanwhile (cannot happen without an abort, which surfaces as an error)
    setTestResults(*keep);
    // An address reply that comes later belongs to a finished test: not waited for.
    cancel(connectMyIp_, rspMyIp_);
    // The record is complete and the test marked as over before status 100, so the delegate can
    // read results and start another test from that report.
    bTesting_ = false;
    submitResponse_.reset();
    updateStatus(SpeedTestComplete);
}

void TarvikTcpSpeed::setTestResults(const TarvikTcpNet& net)
{
    VazDevice& device = VazDevice::defaultDevice();
    SpeedTestFacts f;
    f.testName = testName_;
    f.testDate = testDate_;
    f.ifa = ifa_;
    f.uuid = UUID_;
    f.ssid = ssid_;
    f.carrier = carrier_;
    f.mcc = MCC_;
    f.mnc = MNC_;
    f.deviceModel = device.model();
    f.systemName = device.systemName();
    f.systemVersion = device.systemVersion();
    f.appVersion = Resources::applicationVersion();
    f.ping = pingRspTime_;
    f.downloadRan = downRan_;
    f.uploadRan = upRan_;
    f.downloadRate = downBPS_;
    f.uploadRate = upBPS_;
    f.downloadBytes = downBytes_;
    f.uploadBytes = upBytes_;
    f.downloadTime = downElapTime_;
    f.uploadTime = upElapTime_;
    f.serverUrl = testHost_;
    f.serverIp = net.hostIpStr();
    if (testServer_) {
        f.serverCity = testServer_->serverCity();
        f.serverCountry = testServer_->serverCountry();
        if (const auto& loc = testServer_->currentLoc()) {
            f.clientLat = loc->latitude();
            f.clientLng = loc->longitude();
        }
    }
    f.clientIp = clientIntIP_;
    // Empty when the address reply has not come by now, since the test does not wait for it.
    f.clientExtIp = clientExtIP_;
    f.clientHost = clientHost_;
    // Read at the end of the test, unlike the carrier's name and codes, which date from its start.
    f.signalStrength = CarrierInfo::current().signalStrength;
    results_ = SpeedTestResult::build(f);
}

void TarvikTcpSpeed::submitTestResults()
{
    // Cleared even when nothing gets sent, so an old reply is not taken for the answer to this
    // submission.
    submitResponse_.reset();
    if (!results_)
        return;
    QString error;
    const auto body = SpeedTestResult::jsonCopy(*results_, &error);
    if (!body) {
        systemLog(QStringLiteral("result not submitted: %1").arg(error));
        return;
    }
    // Reached only with a body ready to send; a failed conversion leaves an earlier submission
    // attached.
    detachSubmission();
    HttpRequest request;
    request.url = HttpRequest::urlFromBase(SpeedTestSettings::serviceAddress(),
                                           QStringLiteral("/submit/speed_result.php"));
    request.method = "POST";
    request.body = *body;
    request.ignoreLocalCache = true;
    request.headers = {{"Accept", "application/json"},
                       {"Content-Type", "application/json"},
                       {"Content-Length", QByteArray::number(qulonglong(body->size()))}};
    connectSubmit_ = HttpConnection::start(request, this);
    updateStatus(SpeedTestSubmitted);
}

// A refused or failed request of this driver ends without a word.
void TarvikTcpSpeed::dropFailed(HttpConnection* connection)
{
    // A detached submission matches neither pointer, so a bad status does not cancel it.
    if (connection == connectMyIp_)
        cancel(connectMyIp_, rspMyIp_);
    else if (connection == connectSubmit_)
        cancel(connectSubmit_, rspSubmit_);
}

void TarvikTcpSpeed::connectionDidReceiveResponse(HttpConnection* connection, int statusCode)
{
    // 204 is let through, while 302 or 404 drops the request.
    if (statusCode < 200 || statusCode > 299)
        dropFailed(connection);
}

void TarvikTcpSpeed::connectionDidReceiveData(HttpConnection* connection, const QByteArray& data)
{
    // A reply may come in pieces; it is parsed only once loading has finished.
    if (connection == connectMyIp_)
        rspMyIp_ += data;
    else if (connection == connectSubmit_)
        rspSubmit_ += data;
}

void TarvikTcpSpeed::connectionDidFail(HttpConnection* connection, const QString&)
{
    dropFailed(connection);
}

void TarvikTcpSpeed::connectionDidFinishLoading(HttpConnection* connection)
{
    const bool address = connection == connectMyIp_;
    const bool submission = connection == connectSubmit_;
    if (!address && !submission)
        return;
    QByteArray bytes;
    if (address) {
        // Copied first, because cancel empties the buffer. The pointer is null before the report,
        // so isSubmitting is already false when status 41 arrives.
        bytes = rspMyIp_;
        cancel(connectMyIp_, rspMyIp_);
    } else {
        bytes = rspSubmit_;
        cancel(connectSubmit_, rspSubmit_);
    }
    if (bAbort_)
        return;
    const auto reply = parseJsonObject(bytes);
    if (!reply)
        return; // not JSON, or not an object: dropped without a word
    if (address) {
        // A missing field becomes an empty string, and status 3 is reported all the same.
        clientExtIP_ = jsonString(*reply, QStringLiteral("ip")).value_or(QString());
        clientHost_ = jsonString(*reply, QStringLiteral("hostname")).value_or(QString());
        updateStatus(SpeedTestAddressArrived);
    } else {
        submitResponse_ = jsonObjectToVariantMap(*reply);
        updateStatus(SpeedTestSubmitReply);
    }
}

void TarvikTcpSpeed::updateStatus(int status)
{
    if (!delegate_)
        return;
    bool delivered = false;
    const int run = runId_;
    // The lambda writes delivered and the next line reads it, so this call must not return before
    // the lambda has run.
    performOnMainThread([&] { delivered = callDelegateForStatus(status, run); }, true);
    // An undelivered report leaves bAbort_ as it was, so the old value must not be taken for an
    // answer.
    if (delivered && bAbort_)
        endByAbort();
}

// Reports status 200 directly rather than through updateStatus, where an answer of 1 would lead
// back here. net_ is left alone, so startToServer returns StillEnding until the exchange has
// returned.
void TarvikTcpSpeed::endByAbort()
{
    systemLog(QStringLiteral("update Status - Aborting Speed Test"));
    bTesting_ = false;
    dropRunOutstanding();
    performOnMainThread([this] { callDelegateForStatus(SpeedTestEnded, runId_); }, true);
}

void TarvikTcpSpeed::abortTest()
{
    if (!bTesting_)
        return;
    // bTesting_ stays set for now; netSpeedError clears it when ndtFinished delivers the result.
    if (net_) {
        // Ends with error 102 once the exchange has returned.
        net_->cancel();
        return;
    }
    // Waiting for a ping reply: the test ends now, as an abort answered to a
    // ping report would end it. Inside a report the answer ends it.
    if (ping_ && reportDepth_ == 0) {
        bAbort_ = true;
        endByAbort();
    }
}

bool TarvikTcpSpeed::callDelegateForStatus(int status, int run)
{
    runLoopOnePass();
    // The pass may have ended the test (its NDT exchange failed meanwhile):
    // a step of it that was about to be reported is news no more.
    const bool stepOfTheTest = status != SpeedTestComplete && status != SpeedTestEnded &&
                               status != SpeedTestSubmitted && status != SpeedTestSubmitReply;
    if (stepOfTheTest && (run != runId_ || !bTesting_))
        return false;
    bAbort_ = false;
    // A counter, not a flag, because the run loop passes can bring in another report within this
    // one.
    ++reportDepth_;
    // delegate_ is tested again because the pass above may have changed it.
    if (delegate_ && delegate_->TarvikTcpSpeedUpdateStatus(this, status) == 1)
        bAbort_ = true;
    runLoopOnePass();
    --reportDepth_;
    return true;
}

// Reports the error and, unless the answer is 2, status 200 after it. Codes 1 and 3 arise before
// the launch, so bTesting_ is not yet set for them. After a ping or NDT error an answer of 2 only
// suppresses status 200; the test is over either way. Without a delegate nothing is reported.
void TarvikTcpSpeed::netSpeedError(int code, const QVariantMap& errorInfo)
{
    const TarvikError error{kSpeedTestErrorDomain, code, errorInfo};
    bAbort_ = true;
    if (code == SpeedTestErrorPing || code >= SpeedTestErrorNdtBase)
        bTesting_ = false; // nothing of the test is left to run, whatever the answer
    if (!delegate_)
        return;
    performOnMainThread([this, error] { callDelegateForError(error); }, true);
    if (bAbort_) {
        bTesting_ = false;
        dropRunOutstanding();
        performOnMainThread([this] { callDelegateForStatus(SpeedTestEnded, runId_); }, true);
    }
}

void TarvikTcpSpeed::callDelegateForError(const TarvikError& error)
{
    // Ending is the default: only an answer of 2 clears it.
    bAbort_ = true;
    ++reportDepth_;
    if (delegate_ && delegate_->TarvikTcpSpeedTestError(this, error) == 2)
        bAbort_ = false;
    runLoopOnePass();
    --reportDepth_;
}

} // namespace quovan
