#pragma once
// Another pinger on the same host: a raw ICMP socket sending echo requests
// with an identifier of its own, every 20 ms, until it goes. Every raw socket
// of the namespace sees its replies, so probes can be checked for not
// crediting them. Made inside the namespace it pings from (needs root).
#include <QtGlobal>
#include <atomic>
#include <thread>

namespace quovan {

class ForeignPinger {
public:
    // target in network byte order; identifier and sequence as the echo
    // carries them (least significant byte first).
    ForeignPinger(quint32 target, quint16 identifier, quint16 sequence);
    ~ForeignPinger();
    ForeignPinger(const ForeignPinger&) = delete;
    ForeignPinger& operator=(const ForeignPinger&) = delete;

    bool ok() const { return ok_; }
    int replies() const { return replies_.load(); }
    // Waits (bounded) until at least one reply came back.
    bool waitForReply(int timeoutMs);

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> replies_{0};
    bool ok_ = false;
    std::thread worker_;
};

} // namespace quovan
