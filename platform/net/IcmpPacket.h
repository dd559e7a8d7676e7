#pragma once
// Pure building blocks of ICMP echo probing: the Internet checksum and the
// parsers that turn what a socket delivered into one normalised answer. No
// sockets here, so tests and fuzzers can feed any bytes.
#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <optional>

namespace quovan {

enum IcmpType : quint8 {
    IcmpEchoReply = 0,
    IcmpDestinationUnreachable = 3,
    IcmpEchoRequest = 8,
    IcmpTimeExceeded = 11,
};

// RFC 1071 over data (an odd last byte padded with zero), in network byte
// order: store the result big-endian.
quint16 internetChecksum(const void* data, std::size_t length);
// Writes the checksum of an ICMP message into its bytes 2 and 3 (computed with them zero).
void setIcmpChecksum(QByteArray& icmp);

// One ICMP answer as the probing code sees it, whichever socket kind took it in.
struct IcmpAnswer {
    quint32 from = 0; // sender of the ICMP message, network byte order
    quint8 type = 0;  // echo reply, destination unreachable or time exceeded
    quint8 code = 0;
    // The echo message concerned, from its ICMP header on: the reply itself,
    // or the request that an error quotes (at least its 8 header bytes).
    QByteArray echo;

    // Fields of the echo header, as their two bytes in the order they lie.
    quint16 identifierBytes() const; // bytes 4 and 5
    quint16 sequenceBytes() const;   // bytes 6 and 7
};

// A whole IPv4 datagram as a raw ICMP socket delivers it. Only echo replies
// and the two errors that quote an ICMP echo are answers; our own requests,
// other ICMP types and anything truncated or malformed give nullopt. The
// quoted IPv4 header's own length is used.
std::optional<IcmpAnswer> parseRawIcmpDatagram(const QByteArray& datagram, quint32 from);

// An ICMP message without IPv4 header, as a datagram ICMP socket delivers it.
std::optional<IcmpAnswer> parseDatagramIcmpMessage(const QByteArray& icmp, quint32 from);

// An entry of a datagram socket's error queue: the ICMP type and code the
// kernel reports, the offender (the router or host that sent the error) and
// the payload, which is our own request as it was quoted.
std::optional<IcmpAnswer> parseIcmpErrorQueueEntry(quint8 type, quint8 code, quint32 offender,
                                                   const QByteArray& quotedEcho);

} // namespace quovan
