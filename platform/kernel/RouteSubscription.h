#pragma once
// A NETLINK_ROUTE socket subscribed to the kernel's link, address and route
// change groups (IPv4 and IPv6). It only tells that something changed: the
// watcher asks the kernel afresh, so a lost message (an overrun) costs nothing
// but a full recompute.
namespace quovan {

class RouteSubscription {
public:
    // receiveBuffer: bytes for SO_RCVBUF, 0 for the system's default.
    explicit RouteSubscription(int receiveBuffer = 0);
    ~RouteSubscription();
    RouteSubscription(const RouteSubscription&) = delete;
    RouteSubscription& operator=(const RouteSubscription&) = delete;

    bool ok() const { return fd_ >= 0; }
    int descriptor() const { return fd_; } // non-blocking

    enum class Drained {
        Nothing, // nothing was waiting
        Changed, // at least one change message was read
        Overrun, // the kernel dropped messages: recompute everything
    };
    // Reads everything waiting, without blocking.
    Drained drain();

private:
    int fd_ = -1;
};

} // namespace quovan
