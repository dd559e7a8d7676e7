#pragma once
// One ICMP socket for echo probing that hides the differences of the two
// kinds Linux offers:
// - datagram (SOCK_DGRAM, IPPROTO_ICMP): allowed when the caller's group is in
//   net.ipv4.ping_group_range; replies come without IPv4 header and with the
//   echo identifier rewritten to the socket's port; errors (time exceeded,
//   unreachable) come only on the error queue;
// - raw (SOCK_RAW, IPPROTO_ICMP): needs CAP_NET_RAW; every ICMP datagram of
//   the host arrives with its IPv4 header, our own requests on loopback too.
// Callers send ICMP messages and receive IcmpAnswer values; the identifier of
// what they sent is handed back as they wrote it.
#include "platform/net/IcmpPacket.h"

#include <QByteArray>
#include <QtGlobal>
#include <memory>

namespace quovan {

class IcmpSocket {
public:
    enum class Kind { Datagram, Raw };

    // Datagram when allowed, raw otherwise; null (errno set) when neither can be made.
    static std::unique_ptr<IcmpSocket> open();
    // Exactly this kind; null (errno set) when it cannot be made.
    static std::unique_ptr<IcmpSocket> open(Kind kind);

    ~IcmpSocket();
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    Kind kind() const { return kind_; }
    int descriptor() const { return fd_; }

    bool setTimeouts(int seconds); // SO_RCVTIMEO and SO_SNDTIMEO
    bool setTtl(int ttl);          // IP_TTL for the following sends

    // Sends one ICMP message (from its header on) to addr (network byte
    // order, port 0). Returns the bytes sent, or -1 with errno set.
    long sendTo(const QByteArray& icmp, quint32 addr);

    // Waits until something can be read or timeoutMs passed (0: just look;
    // negative: no limit). Interrupted waits are resumed.
    bool waitReadable(int timeoutMs);
    // Writable right now.
    bool writableNow();

    enum class Received {
        Nothing, // nothing was waiting
        Dropped, // something was read but it is no answer (own request, other type, malformed)
        Answer,  // *answer is filled
    };
    // Reads one entry (error queue first) without waiting.
    Received receive(IcmpAnswer* answer);

private:
    IcmpSocket(int fd, Kind kind);
    void restoreIdentifier(IcmpAnswer& answer) const;

    int fd_ = -1;
    Kind kind_;
    quint16 portBytes_ = 0;    // datagram: the identifier the kernel puts on the wire
    quint16 sentIdBytes_ = 0;  // the identifier of the last message sent, as written
    bool sentAny_ = false;
};

} // namespace quovan
