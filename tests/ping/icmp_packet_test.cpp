// The pure parsers behind both socket kinds: what counts as an answer and
// which echo it concerns.
#include "platform/net/IcmpPacket.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <random>

namespace quovan {
namespace {

const quint32 kPeer = htonl(0x0A000001); // 10.0.0.1

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray ipv4Header(int headerWords, int protocol = 1)
{
    QByteArray header(headerWords * 4, '\0');
    header[0] = char(0x40 | headerWords);
    header[8] = 64;
    header[9] = char(protocol);
    return header;
}

QByteArray echo(int type, quint16 id, quint16 seq, int size = 20)
{
    QByteArray message(size, '\0');
    message[0] = char(type);
    message[4] = char(id & 0xFF);
    message[5] = char(id >> 8);
    message[6] = char(seq & 0xFF);
    message[7] = char(seq >> 8);
    setIcmpChecksum(message);
    return message;
}

QByteArray errorMessage(int type, const QByteArray& quoted)
{
    QByteArray message(8, '\0');
    message[0] = char(type);
    return message + quoted;
}

TEST(InternetChecksum, MatchesTheWorkedExampleAndPadsOddLengths)
{
    // RFC 1071's example words sum to 0xddf2.
    const QByteArray data = bytes({0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7});
    EXPECT_EQ(internetChecksum(data.constData(), 8), quint16(~0xddf2));
    const QByteArray odd = bytes({0x01, 0x02, 0x03});
    EXPECT_EQ(internetChecksum(odd.constData(), 3), quint16(~(0x0102 + 0x0300)));
    // A message with its checksum in place sums to zero.
    QByteArray message = echo(8, 0x1234, 7);
    EXPECT_EQ(internetChecksum(message.constData(), size_t(message.size())), 0);
}

TEST(RawIcmpDatagram, EchoReplyIsAnAnswerAndOwnRequestIsNot)
{
    auto reply = parseRawIcmpDatagram(ipv4Header(5) + echo(0, 0x1234, 3), kPeer);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, 0);
    EXPECT_EQ(reply->from, kPeer);
    EXPECT_EQ(reply->echo.size(), 20);
    EXPECT_EQ(reply->echo, echo(0, 0x1234, 3));

    // On loopback a raw socket reads our own request too.
    EXPECT_FALSE(parseRawIcmpDatagram(ipv4Header(5) + echo(8, 0x1234, 3), kPeer));
}

TEST(RawIcmpDatagram, ErrorsYieldTheQuotedEchoReadWithItsOwnHeaderLength)
{
    const QByteArray request = echo(8, 0xBEEF, 5, 8);
    for (int type : {11, 3}) {
        // The outer header carries options (24 bytes), the quoted one none:
        // the quoted echo lies after the quoted header's own length.
        auto answer = parseRawIcmpDatagram(ipv4Header(6) + errorMessage(type, ipv4Header(5) + request), kPeer);
        ASSERT_TRUE(answer) << type;
        EXPECT_EQ(answer->type, type);
        EXPECT_EQ(answer->echo, request);
        EXPECT_EQ(answer->identifierBytes(), 0xBEEF);
        EXPECT_EQ(answer->sequenceBytes(), 5);
    }
    // And the other way round.
    auto answer = parseRawIcmpDatagram(ipv4Header(5) + errorMessage(11, ipv4Header(7) + request), kPeer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->echo, request);
}

TEST(RawIcmpDatagram, MalformedOrForeignDatagramsAreDropped)
{
    const QByteArray request = echo(8, 0xBEEF, 5, 8);
    const QByteArray good = ipv4Header(5) + echo(0, 1, 1);
    QByteArray ipv6 = good;
    ipv6[0] = char(0x65);
    QByteArray shortHeader = good;
    shortHeader[0] = char(0x44); // 16-byte header
    QByteArray overlongHeader = ipv4Header(5) + echo(0, 1, 1).left(4);
    overlongHeader[0] = char(0x4F); // 60 bytes claimed, 24 present
    const struct {
        const char* what;
        QByteArray datagram;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", ipv4Header(5)},
        {"ICMP shorter than its header", ipv4Header(5) + echo(0, 1, 1).left(7)},
        {"not IPv4", ipv6},
        {"header length below 20", shortHeader},
        {"header length beyond the datagram", overlongHeader},
        {"not ICMP", ipv4Header(5, 17) + echo(0, 1, 1)},
        {"redirect", ipv4Header(5) + errorMessage(5, ipv4Header(5) + request)},
        {"source quench", ipv4Header(5) + errorMessage(4, ipv4Header(5) + request)},
        {"error quoting a UDP datagram", ipv4Header(5) + errorMessage(11, ipv4Header(5, 17) + request)},
        {"error quoting a reply", ipv4Header(5) + errorMessage(11, ipv4Header(5) + echo(0, 1, 1, 8))},
        {"error with the quote cut inside the echo", ipv4Header(5) + errorMessage(11, ipv4Header(5) + request.left(7))},
        {"error with the quote cut inside its header", ipv4Header(5) + errorMessage(11, ipv4Header(5).left(12))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parseRawIcmpDatagram(c.datagram, kPeer)) << c.what;
}

TEST(RawIcmpDatagram, DamagedInputOnlyEverYieldsBytesItHolds)
{
    // Every cut and random byte damage of a valid time-exceeded datagram
    // either is refused or gives an echo that lies inside the input.
    const QByteArray valid = ipv4Header(5) + errorMessage(11, ipv4Header(5) + echo(8, 0xBEEF, 5, 8));
    std::mt19937 random(12345);
    for (int round = 0; round < 20000; ++round) {
        QByteArray damaged = valid.left(int(random() % (valid.size() + 1)));
        for (int flips = int(random() % 4); flips > 0 && !damaged.isEmpty(); --flips)
            damaged[int(random() % damaged.size())] = char(random());
        for (const auto& parsed : {parseRawIcmpDatagram(damaged, kPeer), parseDatagramIcmpMessage(damaged, kPeer)}) {
            if (!parsed)
                continue;
            ASSERT_GE(parsed->echo.size(), 8);
            ASSERT_TRUE(damaged.contains(parsed->echo));
        }
    }
}

TEST(DatagramIcmpMessage, OnlyWholeEchoRepliesCount)
{
    auto reply = parseDatagramIcmpMessage(echo(0, 0x4321, 1, 28), kPeer);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->echo.size(), 28);
    EXPECT_FALSE(parseDatagramIcmpMessage(echo(8, 0x4321, 1), kPeer));
    EXPECT_FALSE(parseDatagramIcmpMessage(echo(0, 0x4321, 1).left(7), kPeer));
    EXPECT_FALSE(parseDatagramIcmpMessage(QByteArray(), kPeer));
}

TEST(IcmpErrorQueueEntry, KeepsTheOffenderAndTheQuotedRequest)
{
    const QByteArray request = echo(8, 0x0102, 9);
    auto answer = parseIcmpErrorQueueEntry(11, 0, kPeer, request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->from, kPeer);
    EXPECT_EQ(answer->type, 11);
    EXPECT_EQ(answer->sequenceBytes(), 9);
    EXPECT_TRUE(parseIcmpErrorQueueEntry(3, 1, kPeer, request));

    EXPECT_FALSE(parseIcmpErrorQueueEntry(5, 0, kPeer, request)) << "redirect";
    EXPECT_FALSE(parseIcmpErrorQueueEntry(11, 0, kPeer, request.left(7))) << "short";
    EXPECT_FALSE(parseIcmpErrorQueueEntry(11, 0, kPeer, echo(0, 0x0102, 9))) << "not our request";
}

} // namespace
} // namespace quovan
