#pragma once
// Pings every hop of a finished route trace, one hop at a time, in three
// sweeps, on a worker thread, and keeps per-hop statistics in its own copy of
// the hops. After each hop it reports a copy of that hop to its delegate on
// the main thread and waits until the delegate has handled it; any non-zero
// answer stops the run. One run at a time: a start during a run is refused.
#include "platform/net/IcmpSocket.h"
#include "toolkit/net/Guarded.h"
#include "toolkit/net/TraceHop.h"
#include "toolkit/net/VazError.h"

#include <QVariantList>
#include <atomic>
#include <memory>
#include <sys/time.h>

namespace quovan {

class VazTracePing;

// Keys the pinger adds to each hop it pings.
struct TracePingKey {
    static inline const QString Sent = QStringLiteral("Sent");
    static inline const QString Rcvd = QStringLiteral("Rcvd");
    static inline const QString LastRTT = QStringLiteral("Last RTT");
    static inline const QString LowRTT = QStringLiteral("Low RTT");
    static inline const QString HiRTT = QStringLiteral("Hi RTT");
    static inline const QString AvgRTT = QStringLiteral("Avg RTT");
};

struct TracePingPhase {
    enum : int {
        Started = 1,   // the run has started
        HopPinged = 2, // a hop was pinged (answer or time-out); the hop is passed
        Ended = 3,     // the run has ended (all sweeps done, or aborted)
    };
};

class VazTracePingDelegate {
public:
    enum class Method { UpdateStatusForHop, TraceError };
    virtual ~VazTracePingDelegate() = default;
    // A method the delegate answers false for is never called.
    virtual bool respondsTo(Method method) const { return true; }
    // Main thread, while the worker waits. hop is a copy (HopPinged only),
    // null otherwise. Non-zero asks for an abort.
    virtual int VazTracePingUpdateStatusForHop(VazTracePing& ping, int phase, const TraceHop* hop) { return 0; }
    // Error codes and domain as the tracer's (TraceError).
    virtual int VazTracePingTraceError(VazTracePing& ping, const VazError& error) { return 0; }
};

class VazTracePing : public std::enable_shared_from_this<VazTracePing> {
public:
    // The process-wide pinger, made on first use.
    static VazTracePing& defaultPing();
    // A pinger of its own (tests); the worker keeps it alive while it runs.
    static std::shared_ptr<VazTracePing> create();
    VazTracePing(const VazTracePing&) = delete;
    VazTracePing& operator=(const VazTracePing&) = delete;

    void setDelegate(std::shared_ptr<VazTracePingDelegate> delegate);
    void setDelegate(VazTracePingDelegate* delegate); // must outlive the run
    std::shared_ptr<VazTracePingDelegate> delegate() const;

    // Starts a run over a copy of hops and returns at once: true when it
    // started; false when no Wi-Fi or cellular interface is active (error
    // NoInterface reported first) or a run is in progress.
    bool tracePingWithHops(const QVariantList& hops);

    bool isPinging() const { return isPinging_.load(); }
    int phase() const { return phase_.load(); }
    // A copy of the pinger's hops with what the run has added so far.
    QVariantList hops() const { return hops_.get(); }

    static constexpr int kMaxPings = 3;
    static constexpr int kResponseTimeoutMs = 2000;
    static constexpr int kSendDelayUs = 10000;
    static constexpr double kNoAnswer = 100000.0; // milliseconds

    // The statistics of one ping of hop: an answer after rtt milliseconds, or none.
    static void recordAnswer(TraceHop& hop, double rtt);
    static void recordTimeout(TraceHop& hop);
    // An answer for the hop at address that waits for sequence: its echo
    // reply with our identifier and that sequence.
    static bool isHopAnswer(const IcmpAnswer& answer, quint32 address, quint16 identifier, quint16 sequence);

private:
    VazTracePing() = default;
    void launchThreadedPing();
    void pingHops();
    // Waits for readability until deadline and takes one datagram: true when
    // it was the awaited answer (lastRTT_ set).
    bool waitForPingForHop(const timeval& deadline, quint32 address, quint16 sequence);
    int sendICMPPacketWithTTL(quint16 sequence, quint32 addr);
    void updateStatus(int phase, const TraceHop* hop);
    void traceError(int code);

    Guarded<std::shared_ptr<VazTracePingDelegate>> delegate_;
    Guarded<QVariantList> hops_;
    std::atomic<bool> isPinging_{false};
    std::atomic<bool> bAbort_{false};
    std::atomic<int> phase_{0};
    int pingCount_ = 0;
    timeval lastSendTime_{}; // monotonic; zero at the start of a sweep
    double lastRTT_ = 0.0;
    std::unique_ptr<IcmpSocket> sock_;
};

} // namespace quovan
