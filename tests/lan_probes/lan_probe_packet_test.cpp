// The LAN probes' bytes without sockets: the NetBIOS query and reply, name
// trimming, the magic packet, what counts as the gateway's answer and the
// neighbour table's messages.
#include "platform/kernel/NeighbourDump.h"
#include "toolkit/net/NetBiosPacket.h"
#include "toolkit/net/VazNet.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

namespace quovan {
namespace {

TEST(NetBiosQuery, FiftyBytesAskingForTheNodeStatusOfStar)
{
    const QByteArray q = NetBiosPacket::buildQuery(0xBEEF);
    ASSERT_EQ(q.size(), 50);
    EXPECT_EQ(q.left(12), QByteArray::fromHex("beef00100001000000000000"));
    EXPECT_EQ(q.mid(12, 34), QByteArray("\x20" "CK") + QByteArray(30, 'A') + QByteArray(1, '\0'));
    EXPECT_EQ(q.mid(46), QByteArray::fromHex("00210001"));

    EXPECT_EQ(NetBiosPacket::transactionIdAt(timeval{100, 999999}), quint16((100 * 1000 + 999) & 0xFFFF));
    EXPECT_EQ(NetBiosPacket::transactionIdAt(timeval{65, 536000}), 0) << "only the low 16 bits";
}

struct Name {
    QByteArray text;
    quint8 suffix;
    bool group;
};

QByteArray nameEntry(const Name& n)
{
    QByteArray e = n.text.leftJustified(15, ' ', true);
    e += char(n.suffix);
    e += char(n.group ? 0x84 : 0x04);
    e += char(0);
    return e;
}

const QByteArray kMac = QByteArray::fromHex("001122334455");

// A reply: 56 header bytes (transaction id first), N, the entries, statistics.
QByteArray reply(quint16 id, const std::vector<Name>& names, int announced = -1, int statistics = 46)
{
    QByteArray r(56, '\0');
    qToBigEndian<quint16>(id, r.data());
    r += char(announced < 0 ? int(names.size()) : announced);
    for (const Name& n : names)
        r += nameEntry(n);
    r += (kMac + QByteArray(64, '\x7f')).left(statistics);
    return r;
}

std::optional<NetBiosReply> parse(const QByteArray& bytes, quint16 id = 7)
{
    return NetBiosPacket::parseReply(reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()), id);
}

TEST(NetBiosReplyParse, NamesAndHardwareAddress)
{
    const Name workgroup{"WORKGROUP", 0, true};
    const Name machine{"MYPC", 0, false};
    const Name server{"MYPC", 0x20, false};
    const struct {
        const char* what;
        std::vector<Name> names;
        QString name;
    } cases[] = {
        {"group and machine", {workgroup, machine, server}, "WORKGROUP\\MYPC"},
        {"machine only", {server, machine}, "MYPC"},
        {"group only", {workgroup, server}, "WORKGROUP\\"},
        {"no suffix-0 name", {server}, ""},
        {"the first of each kind", {machine, {"OTHER", 0, false}, workgroup, {"SECOND", 0, true}}, "WORKGROUP\\MYPC"},
        {"bytes above 127 are not space", {{"CAF\xC3\xA9  \xC2", 0, false}}, QString::fromUtf8("CAF\xC3\xA9  \xEF\xBF\xBD")},
        {"white space only", {{"      \t", 0, false}}, ""},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(reply(7, c.names));
        ASSERT_TRUE(parsed) << c.what;
        EXPECT_EQ(parsed->name, c.name) << c.what;
        EXPECT_EQ(parsed->mac, kMac) << c.what;
        ASSERT_EQ(parsed->names.size(), qsizetype(c.names.size())) << c.what;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(parsed->names[qsizetype(i)], nameEntry(c.names[i])) << c.what << " entry " << i;
    }

    const auto none = parse(reply(7, {}, 0, 6));
    ASSERT_TRUE(none) << "no names, six bytes of statistics";
    EXPECT_TRUE(none->names.isEmpty());
    EXPECT_EQ(none->name, "");
    EXPECT_EQ(none->mac, kMac);
}

TEST(NetBiosReplyParse, ShortOversizedAndForeignRepliesAreDropped)
{
    std::vector<Name> sixty(60, Name{"HOST", 0, false});
    const QByteArray announcesSixty = reply(7, sixty);
    ASSERT_EQ(announcesSixty.size(), 56 + 1 + 60 * 18 + 46);

    EXPECT_FALSE(parse(QByteArray(57, '\0'))) << "57 bytes";
    EXPECT_FALSE(parse(QByteArray())) << "empty";
    EXPECT_FALSE(parse(reply(7, {}, 0, 5))) << "statistics shorter than a hardware address";
    EXPECT_FALSE(parse(reply(7, {{"A", 0, false}}, 2, 6))) << "announces more names than it holds";
    EXPECT_FALSE(parse(reply(8, {{"A", 0, false}}))) << "another transaction";

    // More than 50 names are read as 50, which then need 57 + 900 + 6 bytes.
    const auto fifty = parse(announcesSixty.left(57 + 900 + 6));
    ASSERT_TRUE(fifty);
    EXPECT_EQ(fifty->names.size(), 50);
    EXPECT_EQ(fifty->mac, nameEntry(sixty[0]).left(6)) << "the 51st entry's bytes are the statistics";
    EXPECT_FALSE(parse(announcesSixty.left(57 + 900 + 5)));
    EXPECT_EQ(parse(QByteArray(2048, '\xff'), 0xFFFF)->names.size(), 50) << "the largest datagram read";
}

TEST(NetBiosName, TrimsTrailingWhiteSpaceInPlace)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"MYPC           ", "MYPC"}, {"MY PC\t\r\n ", "MY PC"}, {"   ", ""}, {"", ""}, {"X", "X"}, {"\xA0\xA0", "\xA0\xA0"},
    };
    for (const auto& c : cases) {
        char buffer[32] = {};
        std::strcpy(buffer, c.in);
        NetBiosPacket::trimNetBiosName(buffer);
        EXPECT_STREQ(buffer, c.out) << '"' << c.in << '"';
    }
}

TEST(MagicPacket, SixOnesThenTheAddressSixteenTimes)
{
    const QByteArray packet = NetBiosPacket::buildMagicPacket(kMac + QByteArray("\x66\x77"));
    ASSERT_EQ(packet.size(), 102);
    EXPECT_EQ(packet.left(6), QByteArray(6, '\xff'));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(packet.mid(6 + 6 * i, 6), kMac) << "copy " << i;
}

TEST(GatewayAnswer, OnlyOurEchoQuotedByARouterOrAnsweredByTheTarget)
{
    const quint32 target = htonl(0x0A5A0202);
    const quint32 router = htonl(0x0A5A0102);
    const quint16 ours = 0x4242;
    auto answer = [&](quint8 type, quint32 from, quint16 id, quint16 seq, quint8 echoType) {
        IcmpAnswer a;
        a.type = type;
        a.from = from;
        a.echo = VazNet::buildEchoRequest(id, seq, timeval{});
        a.echo[0] = char(echoType);
        return a;
    };
    const struct {
        const char* what;
        IcmpAnswer answer;
        bool taken;
    } cases[] = {
        {"time exceeded quoting our echo", answer(11, router, ours, 1, 8), true},
        {"the target's reply", answer(0, target, ours, 1, 0), true},
        {"a reply from elsewhere", answer(0, router, ours, 1, 0), false},
        {"another pinger's reply", answer(0, target, 0x4343, 1, 0), false},
        {"another pinger's time exceeded", answer(11, router, 0x4343, 1, 8), false},
        {"another sequence", answer(11, router, ours, 2, 8), false},
        {"unreachable", answer(3, router, ours, 1, 8), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VazNet::isGatewayAnswer(c.answer, target, ours), c.taken) << c.what;
    IcmpAnswer cut = answer(11, router, ours, 1, 8);
    cut.echo.truncate(7);
    EXPECT_FALSE(VazNet::isGatewayAnswer(cut, target, ours)) << "shorter than an echo header";
}

// --- Neighbour table messages ----------------------------------------------

QByteArray attribute(unsigned short type, const QByteArray& data, int claimedExtra = 0)
{
    QByteArray a(4, '\0');
    const unsigned short length = static_cast<unsigned short>(4 + data.size() + claimedExtra);
    std::memcpy(a.data(), &length, 2);
    std::memcpy(a.data() + 2, &type, 2);
    a += data;
    while (a.size() % 4)
        a += '\0';
    return a;
}

QByteArray neighbourPayload(int family, const QByteArray& attributes)
{
    ndmsg message{};
    message.ndm_family = static_cast<unsigned char>(family);
    message.ndm_state = NUD_REACHABLE;
    return QByteArray(reinterpret_cast<const char*>(&message), sizeof message) + attributes;
}

QByteArray address(const char* dotted)
{
    in_addr a{};
    ::inet_pton(AF_INET, dotted, &a);
    return QByteArray(reinterpret_cast<const char*>(&a), 4);
}

QByteArray message(uint16_t type, uint32_t seq, const QByteArray& payload, int claimedExtra = 0)
{
    nlmsghdr header{};
    header.nlmsg_len = uint32_t(sizeof header + payload.size() + claimedExtra);
    header.nlmsg_type = type;
    header.nlmsg_flags = NLM_F_MULTI;
    header.nlmsg_seq = seq;
    QByteArray m(reinterpret_cast<const char*>(&header), sizeof header);
    m += payload;
    while (m.size() % 4)
        m += '\0';
    return m;
}

TEST(NeighbourMessage, TakesIpv4EntriesWithALinkAddress)
{
    const QByteArray dst = attribute(NDA_DST, address("10.1.2.3"));
    const QByteArray mac = attribute(NDA_LLADDR, kMac);
    const struct {
        const char* what;
        QByteArray payload;
        NeighbourParse result;
    } cases[] = {
        {"entry", neighbourPayload(AF_INET, dst + mac), NeighbourParse::Entry},
        {"IPv6 entry", neighbourPayload(AF_INET6, attribute(NDA_DST, QByteArray(16, '\1')) + mac), NeighbourParse::Skipped},
        {"no link address (incomplete)", neighbourPayload(AF_INET, dst), NeighbourParse::Skipped},
        {"no destination", neighbourPayload(AF_INET, mac), NeighbourParse::Skipped},
        {"attribute past the end", neighbourPayload(AF_INET, dst + attribute(NDA_LLADDR, kMac, 8)), NeighbourParse::Malformed},
        {"attribute shorter than its header", neighbourPayload(AF_INET, QByteArray::fromHex("02000100")), NeighbourParse::Malformed},
        {"shorter than ndmsg", neighbourPayload(AF_INET, {}).left(8), NeighbourParse::Malformed},
    };
    for (const auto& c : cases) {
        NeighbourEntry entry;
        EXPECT_EQ(parseNeighbourMessage(reinterpret_cast<const uint8_t*>(c.payload.constData()), size_t(c.payload.size()), &entry),
                  c.result)
            << c.what;
        if (c.result == NeighbourParse::Entry) {
            EXPECT_EQ(entry.address, htonl(0x0A010203));
            EXPECT_EQ(entry.linkAddress, kMac);
        }
    }
}

TEST(NeighbourDumpWalk, FirstEntryOfTheAddressWithSixBytesOrMore)
{
    auto entry = [](const char* ip, const QByteArray& link) {
        return message(RTM_NEWNEIGH, 9,
                       neighbourPayload(AF_INET, attribute(NDA_DST, address(ip)) + attribute(NDA_LLADDR, link)));
    };
    const QByteArray other = QByteArray::fromHex("aabbccddeeff");
    const QByteArray dump = entry("10.0.0.1", other) + entry("10.0.0.2", QByteArray::fromHex("01020304"))
        + message(RTM_NEWNEIGH, 8, neighbourPayload(AF_INET, QByteArray(3, '\xff'))) // another request's: not read
        + entry("10.0.0.2", kMac + QByteArray("\x66\x77")) + entry("10.0.0.2", other) + message(NLMSG_DONE, 9, QByteArray(4, '\0'));
    auto find = [](const QByteArray& bytes, const char* ip, std::optional<QByteArray>* found) {
        return findInNeighbourDump(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 9,
                                   htonl(ntohl(*reinterpret_cast<const quint32*>(address(ip).constData()))), found);
    };
    std::optional<QByteArray> found;
    EXPECT_EQ(find(dump, "10.0.0.2", &found), NetlinkWalk::Done);
    EXPECT_EQ(found, std::optional<QByteArray>(kMac)) << "a 4-byte address does not count; 6 bytes are taken";
    found.reset();
    EXPECT_EQ(find(dump, "10.0.0.9", &found), NetlinkWalk::Done);
    EXPECT_FALSE(found);

    const QByteArray broken = entry("10.0.0.2", kMac)
        + message(RTM_NEWNEIGH, 9, neighbourPayload(AF_INET, attribute(NDA_LLADDR, kMac, 40)));
    found.reset();
    EXPECT_EQ(find(broken, "10.0.0.2", &found), NetlinkWalk::Failed) << "a malformed message fails the dump";
    EXPECT_EQ(find(message(RTM_NEWNEIGH, 9, {}, 64), "10.0.0.2", &found), NetlinkWalk::Failed) << "length past the datagram";
}

} // namespace
} // namespace quovan
