#pragma once
// Traces the IPv4 route to a host with ICMP echo requests of rising TTL on a
// worker thread, records one TraceHop per TTL and reports every step to its
// delegate on the main thread, waiting each time until the delegate has
// handled it. Any non-zero answer of the delegate stops the run.
//
// One run at a time: start the next one from the last report (phase
// Finished, LookupsFinished or Aborted) of the previous one on; that report
// already sees the run's final state (isTracing false, final progress).
#include "platform/net/IcmpSocket.h"
#include "toolkit/net/Guarded.h"
#include "toolkit/net/TraceHop.h"
#include "toolkit/net/VazError.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <sys/time.h>

namespace quovan {

class VazTrace;

// Status codes reported to the delegate (and kept in phase()).
struct TracePhase {
    enum : int {
        Started = 1,         // a trace run has started
        RouterAnswered = 2,  // a router answered; the hop is passed
        Progress = 3,        // progress() has changed
        ProbingEnded = 4,    // probing has ended (finished, timed out, aborted or failed)
        LookupsBegin = 5,    // name look-ups begin
        LookupsEnded = 6,    // name look-ups have ended
        LookupsFinished = 7, // a look-up-only run has finished
        Finished = 8,        // the trace run has finished
        Aborted = 9,         // the run was aborted
    };
};

// Codes of the error object handed to the delegate (domain TraceError::domain).
struct TraceError {
    enum : int {
        NoInterface = 1, // neither the Wi-Fi nor the cellular interface is active (start calls)
        Unresolved = 2,  // the host has no IPv4 address (probing)
        NoSocket = 3,    // no ICMP socket could be made or configured (probing)
    };
    static QString domain() { return QStringLiteral("com.tarvik.neotrace.trace_error"); }
};

class VazTraceDelegate {
public:
    enum class Method { UpdateStatusForHop, TraceError };
    virtual ~VazTraceDelegate() = default;
    // A method the delegate answers false for is never called.
    virtual bool respondsTo(Method method) const { return true; }
    // Main thread, while the worker waits. hop is a copy (RouterAnswered
    // only), null otherwise. Non-zero asks for an abort.
    virtual int VazTraceUpdateStatusForHop(VazTrace& trace, int phase, const TraceHop* hop) { return 0; }
    virtual int VazTraceTraceError(VazTrace& trace, const VazError& error) { return 0; }
};

class VazTrace : public std::enable_shared_from_this<VazTrace> {
public:
    // The process-wide tracer, made on first use.
    static VazTrace& defaultTrace();
    // A tracer of its own (tests); the worker keeps it alive while it runs.
    static std::shared_ptr<VazTrace> create();
    ~VazTrace();
    VazTrace(const VazTrace&) = delete;
    VazTrace& operator=(const VazTrace&) = delete;

    // Held strongly; the raw-pointer form is for delegates whose lifetime is
    // managed elsewhere (they must outlive the run).
    void setDelegate(std::shared_ptr<VazTraceDelegate> delegate);
    void setDelegate(VazTraceDelegate* delegate);
    std::shared_ptr<VazTraceDelegate> delegate() const;

    // Start calls return at once; a null name means none was given.
    void startTrace(const QString& host, const QString& name = QString()); // with name look-ups
    void quickTrace(const QString& host, const QString& name = QString()); // without; name on the last hop
    void startRevDNS(const QVariantList& hops, const QString& name = QString()); // look-ups only

    // Safe to read from any thread while a run writes them.
    bool isTracing() const { return isTracing_.load(); }
    float progress() const { return progress_.load(); }
    int hopsCount() const { return hopsCount_.load(); }
    int phase() const { return phase_.load(); }

    // A copy of the hop list (TraceHop values); later changes of the tracer
    // do not reach it.
    QVariantList hops() const { return hops_.get(); }
    void setHops(const QVariantList& hops) { hops_.set(hops); }
    QString hostURL() const { return hostURL_.get(); }
    void setHostURL(const QString& host) { hostURL_.set(host); }
    QString hostName() const { return hostName_.get(); }
    void setHostName(const QString& name) { hostName_.set(name); }
    QDateTime traceDate() const { return traceDate_.get(); }
    void setTraceDate(const QDateTime& date) { traceDate_.set(date); }
    QString deviceIp() const { return deviceIp_.get(); }
    void setDeviceIp(const QString& address) { deviceIp_.set(address); }

    static constexpr int kMaxTTL = 30;
    static constexpr int kPacketTimeOutMs = 3000;
    static constexpr int kSendDelayUs = 10000;
    static constexpr int kProbeSize = 20;

    // The probe: echo request, identifier and sequence (the TTL) in host byte
    // order, twelve zero bytes, checksum over the 20 bytes.
    static QByteArray buildProbe(quint16 identifier, quint16 ttl);
    // The hop an answer names (its echo's sequence), or 0 when it is not ours
    // (other identifier) or names no hop of a list of hopCount.
    static int hopForAnswer(const IcmpAnswer& answer, quint16 identifier, int hopCount);
    // The device's own address: the Wi-Fi ("en0") text, else the cellular
    // ("pdp_ip0") one, else null; the last entry of a name wins.
    static QString getDeviceIP();

    // Tests: what decides that a Wi-Fi or cellular interface is active (an
    // empty function restores a fresh VazDevice's isCellOrWifi).
    static void setConnectivityCheckForTesting(std::function<bool()> check);

private:
    VazTrace();
    void start(const QString& host, const QString& name, bool quick);
    void launchThreadedTraceRoute();
    void launchThreadedRevDNS();
    void routeToHost(const QString& host);
    void endRun(int phase);
    bool answeredUpTo(int hop) const; // every hop up to this one has an answer
    bool setHost(const QString& host);
    bool createSocket();
    void closeSocket();
    bool sendOK() const;
    int sendQuery(int ttl);
    int sendICMPPacketWithTTL(int ttl, quint32 addr);
    int waitForResponse(int timeoutMs);
    bool checkForTimeout() const;
    void reverseDns();
    void updateStatus(int phase, const TraceHop* hop);
    void traceError(int code);
    int untilNextEventMs(int nextTTL) const;

    void nameLastHop(); // the given name, if any, on the last hop

    // Read from other threads while a run writes them.
    Guarded<std::shared_ptr<VazTraceDelegate>> delegate_;
    Guarded<QVariantList> hops_;
    Guarded<QString> hostURL_;
    Guarded<QString> hostName_;
    Guarded<QDateTime> traceDate_;
    Guarded<QString> deviceIp_;

    std::atomic<bool> isTracing_{false};
    std::atomic<float> progress_{0.0f};
    std::atomic<int> hopsCount_{0};
    std::atomic<int> phase_{0};
    std::atomic<bool> bAbort_{false};
    bool bDisableRevDNS_ = false;

    int maxTTL_ = kMaxTTL;
    int usecSendDelay_ = kSendDelayUs;
    int msPacketTimeOut_ = kPacketTimeOutMs;
    quint32 hostAddr_ = 0;
    timeval lastSendTime_{};    // monotonic; zero before the first probe
    timeval responseTimeout_{}; // kPacketTimeOutMs as seconds and microseconds
    timeval progressRef_{};
    double progressAccumulated_ = 0.0;
    std::unique_ptr<IcmpSocket> sockQuery_;
};

} // namespace quovan
