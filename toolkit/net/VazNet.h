#pragma once
// A small ICMP echo probe: a target address, a send-rate rule, one ICMP
// socket, the 28-byte echo request, recognition of its own reply and the
// round-trip time, measured on the monotonic clock from our own send time.
// It also carries the LAN probes: a NetBIOS node-status query, Wake-on-LAN,
// the gateway (the router answering an echo sent with TTL 1) and the hardware
// address of a neighbour. These block at most for their own time-outs and
// are for one thread at a time.
#include "platform/net/IcmpSocket.h"

#include <QByteArray>
#include <QList>
#include <optional>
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

    // --- LAN probes: results are LanProbeCode values -----------------------

    // n queries per second at most; 0 keeps the interval.
    void setNetBiosPacketsPerSec(int n);
    int netBiosSendInterval() const { return netBiosSendInterval_; } // microseconds
    int createNetBiosSocket();           // 0 or SocketFailed; closes an open one first
    int sendNetBiosAddr(quint32 addr);   // network byte order; 0, NotSentWhole, TooSoon or NotWritable
    int sendNetBios();                   // to hostAddr
    // Reads one datagram without waiting; true when it was the reply to our
    // last query (its transaction id) and the results were set from it.
    bool checkNetBiosQuery();
    void closeNetBiosSocket();
    int netBiosSock() const { return netBiosSock_; } // -1 when closed

    quint32 netBiosAddr() const { return netBiosAddr_; } // network byte order
    const QString& netBiosName() const { return netBiosName_; }
    const QByteArray& netBiosMAC() const { return netBiosMAC_; }
    const QList<QByteArray>& netBiosNames() const { return netBiosNames_; }

    // A magic packet for mac (at least 6 bytes) to addr (network byte order)
    // and port (1-65535): 0, SocketFailed, NotSentWhole, NoBroadcast or NoHardwareAddress.
    static int sendWOL(const QByteArray& mac, quint32 addr, int port);
    static int sendWakePacket(const QByteArray& mac); // 255.255.255.255, port 9
    // host resolved first; Unresolved when it does not.
    static int sendWakePacketOverInternet(const QByteArray& mac, const QString& host, int port);

    // The router one hop away: an echo with TTL 1 to target (network byte
    // order; any address beyond the local network), answered by a time
    // exceeded that quotes it, or by the target's own reply. Waits up to a
    // second. *responseTime (when given) gets the milliseconds waited, answer
    // or not. 0, SocketFailed or NoAnswer.
    static int findGateway(quint32* gateway, float* responseTime, quint32 target = kGatewayProbeTarget);
    static bool isGatewayAnswer(const IcmpAnswer& answer, quint32 target, quint16 identifier);
    static const quint32 kGatewayProbeTarget; // 1.1.1.1

    // The first 6 bytes of addr's hardware address in the kernel's neighbour table.
    static std::optional<QByteArray> findMacFromAddr(quint32 addr);

private:
    quint32 hostAddr_ = 0;
    std::unique_ptr<IcmpSocket> icmpSock_;
    timeval icmpLastSendTime_{};    // monotonic
    int icmpSendInterval_ = 10000;  // microseconds
    quint32 icmpResponseAddr_ = 0;
    double icmpResponseTime_ = 0.0;

    int netBiosSock_ = -1;
    timeval netBiosLastSendTime_{}; // monotonic
    int netBiosSendInterval_ = 10000;
    quint16 netBiosTransactionId_ = 0;
    bool netBiosQueried_ = false;
    quint32 netBiosAddr_ = 0;
    QString netBiosName_;
    QByteArray netBiosMAC_;
    QList<QByteArray> netBiosNames_;
};

// Results of the LAN probes.
struct LanProbeCode {
    enum : int {
        Done = 0,
        SocketFailed = 2,      // the socket or one of its options could not be set
        NotSentWhole = 4,      // the datagram was not sent whole (or the port is invalid)
        NoBroadcast = 7,       // the broadcast option could not be set
        Unresolved = 8,        // the host name did not resolve
        NoAnswer = 10,         // no answer within a second
        NoHardwareAddress = 12, // fewer than 6 bytes of hardware address
        TooSoon = 100,         // the send interval has not passed since the last query
        NotWritable = 101,     // the socket is not writable at once
    };
};

// Builds the echo request and sends it whole through socket to addr: 0 sent,
// 1 the send time was not read, 2 the datagram was not sent whole.
int sendIcmpEcho(IcmpSocket& socket, quint32 addr);

} // namespace quovan
