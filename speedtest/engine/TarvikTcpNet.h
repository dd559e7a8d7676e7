#pragma once
// Client of the legacy NDT protocol: control connection on port 3001, login
// for the upload and download tests, the server's queue, then the tests in
// the order the server lists them.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace quovan {

class TarvikTcpNet;

// Result codes of the client's operations (0 is success). 12 stays inside the
// client: a bad number is reported as 14 or 20 by the step that read it.
enum NdtClientError : int {
    NdtNoError = 0,
    NdtAbortedByDelegate = 2,  // a phase report was answered with a non-zero value
    NdtNoSocket = 3,           // no socket could be made for the control connection
    NdtSendFailed = 5,         // a message could not be written whole
    NdtSocketOption = 6,       // a time-out or no-delay option could not be set
    NdtResolveFailed = 7,      // the host (with 3001 or a test port) did not resolve
    NdtConnectFailed = 8,      // control or test connection not made
    NdtReadFailed = 10,        // header or payload not read whole within the time-out
    NdtBadKickoffOrQueue = 11, // kickoff short, or a queue message of the wrong kind
    NdtBadNumber = 12,         // decodeMsgInt only
    NdtPayloadTooLong = 13,    // a header announced 8225 bytes or more
    NdtQueueFault = 14,        // bad queue value, server fault, or a fourth queue position
    NdtServerBusy = 15,        // queue value 9988
    NdtServerBusy60 = 16,      // queue value 9999
    NdtBadVersion = 17,        // no MSG_LOGIN with a "v..." version
    NdtBadTestList = 18,       // no MSG_LOGIN with a test list
    NdtBadPrepare = 19,        // a test did not begin with TEST_PREPARE
    NdtBadPort = 20,           // the TEST_PREPARE port is not a port number
    NdtBadStart = 21,          // no TEST_START after the test connection
    NdtNoDownloadData = 22,    // the download stream stalled
    NdtBadTestResult = 23,     // wrong message after a test's stream
};

// Phases reported to the delegate (the same numbers are the driver's statuses).
enum NdtPhase : int {
    NdtPhaseDownloadBegin = 20,
    NdtPhaseDownloadProgress = 21,
    NdtPhaseDownloadDone = 22,
    NdtPhaseUploadBegin = 30,
    NdtPhaseUploadProgress = 31,
    NdtPhaseUploadDone = 32,
};

// NDT test bits of the login and of the server's test list.
constexpr int NdtTestUpload = 2;   // client to server
constexpr int NdtTestDownload = 4; // server to client
constexpr int NdtTestStatus = 16;

class TarvikTcpNetDelegate {
public:
    virtual ~TarvikTcpNetDelegate() = default;
    // Always called on the main thread, with the client's worker (if any)
    // waiting for the answer; the measured fields may be read here. Any
    // non-zero answer aborts the run with NdtAbortedByDelegate.
    virtual int TarvikTcpNetUpdate(TarvikTcpNet* net, int phase) { return 0; }
};

// Time-outs and durations; the defaults are what real runs use, tests shorten them.
struct NdtClientConfig {
    int controlPort = 3001;
    double connectTimeoutSeconds = 5.0; // control and test connections
    double ioTimeoutSeconds = 5.0;     // a whole control message within this from its first read, and
                                       // each message or upload block sent within this
    double queueSeconds = 60.0;        // the longest wait in the server's queue, heartbeats included
    double uploadSeconds = 10.0;       // length of the upload stream
    double downloadLimitSeconds = 15.0; // a download still streaming then is ended by the client
    double reportIntervalSeconds = 0.2; // progress reports are more than this apart
    double progressSpan = 10.0;        // progress = elapsed / this while streaming
};

class TarvikTcpNet {
public:
    TarvikTcpNet();
    explicit TarvikTcpNet(const NdtClientConfig& config);
    ~TarvikTcpNet(); // closes any connection still open
    TarvikTcpNet(const TarvikTcpNet&) = delete;
    TarvikTcpNet& operator=(const TarvikTcpNet&) = delete;

    // Makes the control connection: 0 or an NdtClientError.
    int connectToHost(const QString& host);
    // Logs in and runs the tests (the driver passes 6); 0 or an NdtClientError.
    // Call after connectToHost returned 0. Blocks the calling thread; every
    // delegate report is made on the main thread and waited for, so it may be
    // called on the main thread (reports then run inline) or on a worker.
    // The delegate is not owned and must outlive the call.
    int startAllTests(int tests, TarvikTcpNetDelegate* delegate);

    // Runs connectToHost and startAllTests on a worker thread of its own, so
    // the main thread never waits for the exchange. Reports reach the delegate
    // on the main thread as above; done(result) runs on the main thread after
    // the exchange with 0 or the NdtClientError of whichever call failed. The
    // client stays alive until done has run. The main thread must never block
    // waiting for the worker: the worker waits for it at every report.
    static void startInBackground(std::shared_ptr<TarvikTcpNet> net, const QString& host, int tests,
                                  TarvikTcpNetDelegate* delegate, std::function<void(int result)> done);

    // Measured values; read them in the phase reports 21 and 31 or after a
    // successful run. Byte counts are 64-bit (a fast link moves more than 2 GiB).
    int64_t downBytes() const { return downBytes_; }
    float downBPS() const { return downBPS_; }
    int64_t upBytes() const { return upBytes_; }
    float upBPS() const { return upBPS_; }   // damped during the first 2 seconds
    float elapsedTime() const { return elapsedTime_; }
    float progress() const { return progress_; }
    // Numeric text of the control connection's server address; empty when unknown.
    QString hostIpStr() const { return hostIpStr_; }
    void setHostIpStr(const QString& text) { hostIpStr_ = text; }
    int tcpError() const { return tcpError_; }

    // Ends the run from any thread: every wait returns at once, and the run
    // (connectToHost or startAllTests) fails with NdtAbortedByDelegate.
    void cancel();

    // The upload rate as shown after the given seconds of streaming: the
    // first two seconds' figures are damped, as slow starts overshoot.
    static float dampedUploadRate(float rate, double seconds);

    // Tests: the clock of every deadline and measured time, in seconds (empty:
    // the steady clock). Set it while no client runs.
    static void setClockForTesting(std::function<double()> clock);

    // Type and payload length of the last message received.
    uint32_t msgType() const { return msgType_; }
    uint32_t msgLen() const { return msgLen_; }

private:
    int abortError(int code);
    int sendMsgType(int type, const void* payload, uint32_t length);
    // One whole message within the I/O time-out from its first read, and
    // never past notAfter (a monotonic time; 0: no further limit).
    int rcvMsgType(double notAfter = 0);
    // Waits for more bytes of the control connection; false at the deadline,
    // on a closed connection or an error.
    bool receiveControl(double deadline);
    int decodeMsgInt(int* value);
    int connectToTestServerOnPort(int port);
    // TEST_PREPARE with the port, the test connection, then TEST_START.
    int openTestConnection();
    // Final values, the test connection closed, the last progress report,
    // then the server's TEST_MSG.
    int endStream(double start, int64_t bytes, float* bytesPerSecond, int phase);
    int testSrv2Dev();
    int testDev2Srv();
    int report(int phase);
    // Waits for fd within the deadline; false at the deadline, on an error or after cancel.
    bool waitFor(int fd, short events, double deadline) const;
    // One upload block; false when the stream ends (closed, or not taken within the time-out).
    bool sendBlock();
    void closeTestSocket();

    static constexpr size_t kMsgBufSize = 8224;
    static constexpr size_t kStreamChunk = 8192;

    NdtClientConfig config_;
    int64_t downBytes_ = 0;
    float downBPS_ = 0;
    int64_t upBytes_ = 0;
    float upBPS_ = 0;
    float elapsedTime_ = 0;
    float progress_ = 0;
    QString hostIpStr_;
    TarvikTcpNetDelegate* delegate_ = nullptr;
    QString srvHost_;
    int cntrlSock_ = -1;
    int testSock_ = -1;
    uint32_t msgType_ = 0;
    uint32_t msgLen_ = 0;
    unsigned char msgBuf_[kMsgBufSize + 1] = {};
    // Bytes of the control connection received but not yet taken as a message.
    QByteArray controlIn_;
    int tcpError_ = 0;
    std::atomic<bool> cancelled_{false};
    int wakeFd_ = -1; // readable once cancelled
};

} // namespace quovan
