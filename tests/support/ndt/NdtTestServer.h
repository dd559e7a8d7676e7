#pragma once
// A legacy NDT test server on loopback, for tests and benchmarks. It speaks
// the protocol the way public servers do (login, raw kickoff, queue with
// heartbeats, version, test list, per test TEST_PREPARE with a port,
// TEST_START, the stream, TEST_MSG results, TEST_FINALIZE, then MSG_RESULTS
// and MSG_LOGOUT), with stream lengths as parameters and scriptable
// misbehaviour at every step. One thread serves sessions one after another.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quovan {

// The steps of a session, in the order the server takes them.
enum class NdtStep {
    Login,        // reading the client's login
    Kickoff,      // the raw 13 bytes
    Queue,        // each SRV_QUEUE message
    Version,      // MSG_LOGIN with the version
    TestList,     // MSG_LOGIN with the test list
    Prepare,      // TEST_PREPARE with the port
    Start,        // TEST_START, after the test connection was accepted
    Stream,       // the test stream
    ServerResult, // the server's TEST_MSG after the stream
    Variables,    // the download's "Name: value" TEST_MSGs
    ClientRate,   // reading the client's download rate
    Finalize,     // TEST_FINALIZE
    Results,      // MSG_RESULTS and MSG_LOGOUT
};

enum class NdtFaultAction {
    CloseControl, // close the control connection (and any test connection) here
    Reset,        // the same with a reset (SO_LINGER 0), after a 100 ms pause
    Silent,       // do nothing more; keep the connection open until the client leaves
    Raw,          // send these bytes in place of the step, then stay silent
    Replace,      // send these bytes in place of the step's message and go on
    Split,        // send the step's message one byte at a time
    Stall,        // Stream only: download sends nothing; upload never reads
                  // (and goes on should the client's close get through)
    Trickle,      // send the step's message one byte every trickleSeconds;
                  // Stream (download): one byte every trickleSeconds, without end
    Endless,      // Queue: send these bytes as the queue value again and again,
                  // every trickleSeconds (a heartbeat awaits MSG_WAITING each time);
                  // Stream (download): send at full speed, without end
};

struct NdtFault {
    NdtStep step;
    NdtFaultAction action;
    QByteArray bytes;  // for Raw and Replace
    int test = 0;      // steps of a test: 0 any, else NdtTestUpload or NdtTestDownload
};

struct NdtServerScript {
    bool controlOnIpv6 = false;      // control port on ::1 (test ports stay on 127.0.0.1)
    QByteArray address;              // IPv4 of 127.0.0.0/8 for all ports (empty: 127.0.0.1)
    int controlPort = 0;             // 0: a free port
    QByteArray kickoff = "123456 654321";
    QStringList queue = {"0"};       // SRV_QUEUE payloads; "9990" awaits MSG_WAITING
    QByteArray version = "v3.7.0.2";
    // Empty: the tests the login asked for, as real servers list them.
    std::optional<QByteArray> testList;
    // The tests actually run; default: the numbers of the test list.
    std::optional<std::vector<int>> runOrder;
    double downloadSeconds = 0.3;    // the server sends this long ...
    int64_t downloadMinBytes = 0;    // ... and at least this much
    double uploadSeconds = 10.0;     // the server stops reading after this
    bool checkUploadPattern = true;  // off for throughput figures
    bool variablesBeforeClientRate = false; // the two orders real servers use
    QStringList variables = {"CurMSS: 65483", "MaxRwinRcvd: 6291456", "SumRTT: 2412",
                             "CountRTT: 1067", "CongestionSignals: 0"};
    double trickleSeconds = 0.3;     // the pace of Trickle and Endless
    double stallSeconds = 0;         // Stall (upload): read nothing this long, then read
                                     // as usual (0: never read)
    std::vector<NdtFault> faults;
};

// What one session saw.
struct NdtSessionLog {
    QStringList events;          // "login", "kickoff", "queue 5", "prepare 4", ...
    int loginType = -1;
    QByteArray loginPayload;
    QList<QByteArray> waitingPayloads; // MSG_WAITING replies to heartbeats
    int64_t uploadBytes = 0;     // bytes read from the client's upload
    bool uploadPeriodic = true;  // the upload repeated its first 8192 bytes throughout
    QByteArray uploadHead;       // the first 8192 bytes of the upload
    int64_t downloadBytes = 0;   // bytes the server sent
    bool downloadCutByClient = false; // the client closed the download while it was sent
    int queueMessages = 0;       // SRV_QUEUE messages sent
    QByteArray clientRate;       // the client's TEST_MSG payload after the download
    bool clientClosedControl = false; // the client closed the control connection at the end
    bool finished = false;
};

// A loopback port whose listener has no room left in its queue: a connect
// to it hangs (its SYNs are dropped) until the client gives up.
class HangingPort {
public:
    HangingPort();
    ~HangingPort();
    HangingPort(const HangingPort&) = delete;
    HangingPort& operator=(const HangingPort&) = delete;
    int port() const { return port_; }

private:
    int listener_ = -1, filler_ = -1, port_ = 0;
};

class NdtTestServer {
public:
    explicit NdtTestServer(NdtServerScript script = {});
    ~NdtTestServer();
    NdtTestServer(const NdtTestServer&) = delete;
    NdtTestServer& operator=(const NdtTestServer&) = delete;

    bool ok() const { return listenFd_ != -1; }
    int port() const { return port_; }
    // The log of the next session to end (waits up to timeoutSeconds).
    std::optional<NdtSessionLog> waitForSession(double timeoutSeconds = 20.0);
    // True once the session has reached the given event (waits up to timeoutSeconds).
    bool waitForEvent(const QString& event, double timeoutSeconds = 5.0);

    // One frame, header and payload (also for scripts of raw bytes).
    static QByteArray frame(int type, const QByteArray& payload);

private:
    void run();
    void serve(int control);

    NdtServerScript script_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<NdtSessionLog> done_;
    NdtSessionLog current_;
};

} // namespace quovan
