#include "platform/net/IcmpPacket.h"

#include <cstring>

namespace quovan {

namespace {

constexpr int kIpv4MinHeader = 20;
constexpr int kIcmpHeader = 8;
constexpr quint8 kProtocolIcmp = 1;

const quint8* bytes(const QByteArray& data) { return reinterpret_cast<const quint8*>(data.constData()); }

bool isAnswerType(quint8 type)
{
    return type == IcmpEchoReply || type == IcmpDestinationUnreachable || type == IcmpTimeExceeded;
}

// Length of a well-formed IPv4 header at the start of data, or 0.
int ipv4HeaderLength(const quint8* data, qsizetype size)
{
    if (size < kIpv4MinHeader || (data[0] >> 4) != 4)
        return 0;
    const int length = (data[0] & 0x0F) * 4;
    return length >= kIpv4MinHeader && length <= size ? length : 0;
}

// The echo that an error message quotes: after the error's 8 header bytes
// lies our request's IPv4 header (with its own length) and at least the
// first 8 bytes of the echo.
std::optional<QByteArray> quotedEcho(const quint8* icmp, qsizetype size)
{
    const quint8* quoted = icmp + kIcmpHeader;
    const qsizetype quotedSize = size - kIcmpHeader;
    const int header = ipv4HeaderLength(quoted, quotedSize);
    if (header == 0 || quoted[9] != kProtocolIcmp || quotedSize - header < kIcmpHeader)
        return std::nullopt;
    if (quoted[header] != IcmpEchoRequest)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(quoted + header), quotedSize - header);
}

std::optional<IcmpAnswer> parseIcmp(const quint8* icmp, qsizetype size, quint32 from)
{
    if (size < kIcmpHeader || !isAnswerType(icmp[0]))
        return std::nullopt;
    IcmpAnswer answer;
    answer.from = from;
    answer.type = icmp[0];
    answer.code = icmp[1];
    if (answer.type == IcmpEchoReply) {
        answer.echo = QByteArray(reinterpret_cast<const char*>(icmp), size);
    } else {
        auto echo = quotedEcho(icmp, size);
        if (!echo)
            return std::nullopt;
        answer.echo = *echo;
    }
    return answer;
}

} // namespace

quint16 internetChecksum(const void* data, std::size_t length)
{
    const auto* p = static_cast<const quint8*>(data);
    quint32 sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += quint32(p[i]) << 8 | p[i + 1];
    if (length % 2)
        sum += quint32(p[length - 1]) << 8;
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return quint16(~sum);
}

void setIcmpChecksum(QByteArray& icmp)
{
    if (icmp.size() < 4)
        return;
    icmp[2] = 0;
    icmp[3] = 0;
    const quint16 sum = internetChecksum(icmp.constData(), std::size_t(icmp.size()));
    icmp[2] = char(sum >> 8);
    icmp[3] = char(sum & 0xFF);
}

quint16 IcmpAnswer::identifierBytes() const
{
    quint16 value = 0;
    if (echo.size() >= 6)
        std::memcpy(&value, echo.constData() + 4, 2);
    return value;
}

quint16 IcmpAnswer::sequenceBytes() const
{
    quint16 value = 0;
    if (echo.size() >= 8)
        std::memcpy(&value, echo.constData() + 6, 2);
    return value;
}

std::optional<IcmpAnswer> parseRawIcmpDatagram(const QByteArray& datagram, quint32 from)
{
    const int header = ipv4HeaderLength(bytes(datagram), datagram.size());
    if (header == 0 || bytes(datagram)[9] != kProtocolIcmp)
        return std::nullopt;
    return parseIcmp(bytes(datagram) + header, datagram.size() - header, from);
}

std::optional<IcmpAnswer> parseDatagramIcmpMessage(const QByteArray& icmp, quint32 from)
{
    // This socket kind hands errors over on the error queue only.
    if (icmp.size() < kIcmpHeader || bytes(icmp)[0] != IcmpEchoReply)
        return std::nullopt;
    return parseIcmp(bytes(icmp), icmp.size(), from);
}

std::optional<IcmpAnswer> parseIcmpErrorQueueEntry(quint8 type, quint8 code, quint32 offender,
                                                   const QByteArray& quotedEcho)
{
    if ((type != IcmpDestinationUnreachable && type != IcmpTimeExceeded) || quotedEcho.size() < kIcmpHeader
        || bytes(quotedEcho)[0] != IcmpEchoRequest)
        return std::nullopt;
    IcmpAnswer answer;
    answer.from = offender;
    answer.type = type;
    answer.code = code;
    answer.echo = quotedEcho;
    return answer;
}

} // namespace quovan
