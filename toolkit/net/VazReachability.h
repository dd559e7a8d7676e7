#pragma once
// Watches two reachability targets: the network in general and one named
// host. On every change the kernel reports (routes, addresses, links; one
// report per pass of the event loop however many changes came) it refreshes
// both, prints their flags to standard output and tells its delegate the two
// statuses. Everything runs on the thread that called updateStatus, which
// must run an event loop; host names are resolved on a worker thread.
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>

class QObject;
class QSocketNotifier;

namespace quovan {

class RouteSubscription;
class VazReachability;

// Flag bits of a target, with the letters they are printed as.
struct ReachFlag {
    enum : quint32 {
        TransientConnection = 0x1,   // t
        Reachable = 0x2,             // R
        ConnectionRequired = 0x4,    // c
        ConnectionOnTraffic = 0x8,   // C
        InterventionRequired = 0x10, // i
        ConnectionOnDemand = 0x20,   // D
        IsLocalAddress = 0x10000,    // l
        IsDirect = 0x20000,          // d
        IsWWAN = 0x40000,            // W
    };
};

struct ReachStatus {
    enum : int {
        ConnectionRequired = 0, // reachable only after a connection is made
        NotReachable = 1,
        ReachableNotCellular = 2,
        ReachableCellular = 3,
    };
};

class VazReachabilityDelegate {
public:
    virtual ~VazReachabilityDelegate() = default;
    // False: the call below is never made.
    virtual bool respondsToLocalStatusHostStatus() const { return true; }
    // The delegate may destroy the watcher inside this call.
    virtual void VazReachabilityLocalStatusHostStatus(VazReachability& watcher, int localStatus, int hostStatus) {}
};

class VazReachability {
public:
    // An empty host name makes no host target (its status stays 0).
    explicit VazReachability(const QString& hostName);
    ~VazReachability();
    VazReachability(const VazReachability&) = delete;
    VazReachability& operator=(const VazReachability&) = delete;

    // (Re)starts watching and refreshes at once; no delegate call.
    void updateStatus();
    // Refreshes flags and statuses and prints them.
    void updateFlags();

    static int networkStatusForFlags(quint32 flags);
    // "label: WR tcCiDld" with "-" for each clear bit.
    static QString reachabilityFlagsLine(quint32 flags, const char* label);
    static void printReachabilityFlags(quint32 flags, const char* label);
    // The flags of the kernel's route to an IPv4 address (network byte order).
    static quint32 flagsForAddress(quint32 address);
    static quint32 flagsForInternet(); // the route a global address would take

    int localStatus() const { return localStatus_.load(); }
    int hostStatus() const { return hostStatus_.load(); }
    quint32 localFlags() const { return localFlags_; }
    quint32 hostFlags() const { return hostFlags_; }
    const QString& hostUrl() const { return hostUrl_; }
    bool watching() const;

    void setDelegate(std::shared_ptr<VazReachabilityDelegate> delegate) { delegate_ = std::move(delegate); }
    void setDelegate(VazReachabilityDelegate* delegate); // must outlive the watcher's use of it
    std::shared_ptr<VazReachabilityDelegate> delegate() const { return delegate_; }

private:
    struct Token {
        VazReachability* self;
    };

    void stopWatching();
    void onReadable();
    void reachabilityChanged();
    void resolveHost();
    void hostResolved(unsigned generation, bool ok, quint32 address);

    std::atomic<int> localStatus_{0};
    std::atomic<int> hostStatus_{0};
    QString hostUrl_;
    quint32 localFlags_ = 0;
    quint32 hostFlags_ = 0;
    std::shared_ptr<VazReachabilityDelegate> delegate_;

    bool localTarget_ = false;
    bool hostTarget_ = false;
    bool hostKnown_ = false;   // hostAddress_ holds the host's address
    quint32 hostAddress_ = 0;  // network byte order
    bool resolving_ = false;
    unsigned generation_ = 0;  // of the targets; stale look-ups are dropped
    bool changePending_ = false;
    std::unique_ptr<RouteSubscription> subscription_;
    QObject* context_ = nullptr; // owns the notifier; deleted later, never inside its own call
    QSocketNotifier* notifier_ = nullptr;
    std::shared_ptr<Token> token_;
};

} // namespace quovan
