#pragma once
// A small ICMP echo probe: a target address, a send-rate rule, one ICMP
// socket, the 28-byte echo request, recognition of its own reply and the
// round-trip time, measured on the monotonic clock from our own send time.
#include "platform/net/IcmpSocket.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <sys/time.h>

namespace quovan {

class VazNet {
public:
    VazNet();
    ~VazNet();
    VazNet(const VazNet&) = delete;
    VazNet& operator=(const VazNet&) = delete;

    // n echoes per second at most; 0 keeps the interval.
    void setIcmpPacketsPerSec(int n);
    int icmpSendInterval() const { return icmpSendInterval_; } // microseconds

    // Dotted IPv4 text is taken as it is, anything else is resolved (first
    // IPv4 address). False (hostAddr INADDR_NONE) when nothing resolves.
    bool setHost(const QString& host);
    // The same rule without an object; thread-safe (getaddrinfo).
    static bool resolveIpv4(const QString& host, quint32* addr);

    // The send-rate rule on the monotonic clock: allowed when a whole second
    // or more passed, or intervalUs within the same second.
    bool SendOKFromTime(const timeval& last, int intervalUs) const;
    static bool sendOKAt(const timeval& last, int intervalUs, const timeval& now);

    int createIcmpSocket();           // 0, or PingError::NoSocket
    int sendIcmpAddr(quint32 addr);   // network byte order; 0, NotSent, TooSoon or NotWritable
    int sendIcmpQuery(quint32 addr);  // host byte order
    int sendIcmp();                   // to hostAddr
    // Reads one datagram without waiting; true when it was our reply.
    bool checkIcmpQuery();
    // Waits up to timeoutMs for something to read on the socket.
    bool waitForIcmp(int timeoutMs);
    void closeIcmpSocket();

    quint32 hostAddr() const { return hostAddr_; }                 // network byte order
    int icmpSock() const;                                           // descriptor, -1 without socket
    IcmpSocket* icmpSocket() const { return icmpSock_.get(); }
    quint32 icmpResponseAddr() const { return icmpResponseAddr_; } // network byte order
    double icmpResponseTime() const { return icmpResponseTime_; }  // milliseconds

    // The echo request: type 8, checksum, identifier and sequence least
    // significant byte first, twelve zero bytes, the send time (seconds,
    // microseconds, least significant byte first).
    static QByteArray buildEchoRequest(quint16 identifier, quint16 sequence, const timeval& sendTime);
    // Our reply: an echo reply from the pinged address, at least 28 bytes,
    // with our identifier and sequence.
    static bool isOwnEchoReply(const IcmpAnswer& answer, quint32 host, quint16 identifier,
                               quint16 sequence);
    // (to - from) in milliseconds, borrowing a second for negative microseconds.
    static double elapsedMs(const timeval& from, const timeval& to);
    static quint16 echoIdentifier(); // low 16 bits of the process id
    static timeval monotonicNow();

    static constexpr int kEchoSize = 28;
    static constexpr quint16 kEchoSequence = 1;

private:
    quint32 hostAddr_ = 0;
    std::unique_ptr<IcmpSocket> icmpSock_;
    timeval icmpLastSendTime_{};    // monotonic
    int icmpSendInterval_ = 10000;  // microseconds
    quint32 icmpResponseAddr_ = 0;
    double icmpResponseTime_ = 0.0;
};

// Builds the echo request and sends it whole through socket to addr: 0 sent,
// 1 the send time was not read, 2 the datagram was not sent whole.
int sendIcmpEcho(IcmpSocket& socket, quint32 addr);

} // namespace quovan
