// The link dump parser against crafted and malformed datagrams.
#include "platform/kernel/LinkDump.h"

#include <gtest/gtest.h>
#include <cstring>

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

namespace quovan {
namespace {

constexpr uint32_t kSeq = 77;

// Builds datagrams message by message.
class Dump {
public:
    Dump& begin(uint16_t type, uint32_t seq = kSeq, uint16_t flags = NLM_F_MULTI)
    {
        start_ = bytes.size();
        nlmsghdr h{};
        h.nlmsg_type = type;
        h.nlmsg_flags = flags;
        h.nlmsg_seq = seq;
        put(&h, sizeof h);
        return *this;
    }
    Dump& info(unsigned flags)
    {
        ifinfomsg i{};
        i.ifi_flags = flags;
        put(&i, sizeof i);
        return *this;
    }
    Dump& attribute(unsigned short type, const void* data, size_t size)
    {
        rtattr a{};
        a.rta_type = type;
        a.rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
        put(&a, sizeof a);
        put(data, size);
        pad();
        return *this;
    }
    // An attribute header claiming length, with nothing behind it.
    Dump& attributeHeader(unsigned short type, unsigned short length)
    {
        rtattr a{};
        a.rta_type = type;
        a.rta_len = length;
        put(&a, sizeof a);
        return *this;
    }
    Dump& name(const char* n) { return attribute(IFLA_IFNAME, n, std::strlen(n) + 1); }
    Dump& stats(uint64_t rxBytes, uint64_t txBytes)
    {
        rtnl_link_stats64 s{};
        s.rx_packets = 1;
        s.tx_packets = 2;
        s.rx_bytes = rxBytes;
        s.tx_bytes = txBytes;
        s.rx_errors = 3;
        s.tx_errors = 4;
        s.tx_dropped = 5;
        s.collisions = 6;
        return attribute(IFLA_STATS64, &s, sizeof s);
    }
    Dump& mtu(uint32_t m) { return attribute(IFLA_MTU, &m, sizeof m); }
    Dump& end()
    {
        const uint32_t length = static_cast<uint32_t>(bytes.size() - start_);
        std::memcpy(bytes.data() + start_, &length, sizeof length);
        return *this;
    }
    Dump& link(const char* n, uint64_t rx, uint64_t tx, unsigned flags = IFF_UP)
    {
        return begin(RTM_NEWLINK).info(flags).name(n).mtu(1500).stats(rx, tx).end();
    }
    Dump& done(uint32_t seq = kSeq)
    {
        begin(NLMSG_DONE, seq);
        int zero = 0;
        put(&zero, sizeof zero);
        return end();
    }
    Dump& error(int code)
    {
        begin(NLMSG_ERROR, kSeq, 0);
        nlmsgerr e{};
        e.error = code;
        put(&e, sizeof e);
        return end();
    }
    void put(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    void pad() { bytes.resize(NLMSG_ALIGN(bytes.size()), 0); }
    void setLength(uint32_t length) { std::memcpy(bytes.data() + start_, &length, sizeof length); }

    std::vector<uint8_t> bytes;
    size_t start_ = 0;
};

NetlinkWalk parse(const Dump& d, std::vector<LinkCounters>& links, int* error = nullptr)
{
    return parseLinkDump(d.bytes.data(), d.bytes.size(), kSeq, links, error);
}

TEST(LinkDump, WellFormedDumpGivesEveryLink)
{
    Dump d;
    d.link("lo", 10, 10).link("en0", 1000, 2000).link("wwan0", 5, 6, 0);
    std::vector<LinkCounters> links;
    EXPECT_EQ(parse(d, links), NetlinkWalk::More);
    d.done();
    links.clear();
    ASSERT_EQ(parse(d, links), NetlinkWalk::Done);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[1].name, "en0");
    EXPECT_TRUE(links[1].up);
    EXPECT_EQ(links[1].rxBytes, 1000u);
    EXPECT_EQ(links[1].txBytes, 2000u);
    EXPECT_EQ(links[1].rxPackets, 1u);
    EXPECT_EQ(links[1].txPackets, 2u);
    EXPECT_EQ(links[1].rxErrors, 3u);
    EXPECT_EQ(links[1].txErrors, 4u);
    EXPECT_EQ(links[1].txDropped, 5u);
    EXPECT_EQ(links[1].collisions, 6u);
    EXPECT_EQ(links[1].mtu, 1500u);
    EXPECT_FALSE(links[2].up);
}

TEST(LinkDump, CountersAboveFourGigabytesArriveWhole)
{
    Dump d;
    d.link("en0", 0x1'2345'6789ULL, ~0ULL).done();
    std::vector<LinkCounters> links;
    ASSERT_EQ(parse(d, links), NetlinkWalk::Done);
    EXPECT_EQ(links[0].rxBytes, 0x1'2345'6789ULL);
    EXPECT_EQ(links[0].txBytes, ~0ULL);
}

TEST(LinkDump, OtherSequencesAndTypesArePassedOver)
{
    Dump d;
    d.begin(RTM_NEWLINK, kSeq + 1).info(IFF_UP).name("stale").end();
    d.begin(RTM_NEWADDR).info(0).end();
    d.begin(NLMSG_NOOP).end();
    d.link("en0", 1, 2).done(kSeq + 1); // not our end
    std::vector<LinkCounters> links;
    EXPECT_EQ(parse(d, links), NetlinkWalk::More);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].name, "en0");
}

TEST(LinkDump, ThirtyTwoBitStatisticsServeWhenThereAreNoOthers)
{
    rtnl_link_stats s{};
    s.rx_bytes = 4000;
    s.tx_bytes = 5000;
    Dump d;
    d.begin(RTM_NEWLINK).info(IFF_UP).name("en0").attribute(IFLA_STATS, &s, sizeof s).end().done();
    std::vector<LinkCounters> links;
    ASSERT_EQ(parse(d, links), NetlinkWalk::Done);
    EXPECT_EQ(links[0].rxBytes, 4000u);
    EXPECT_EQ(links[0].txBytes, 5000u);
}

TEST(LinkDump, KernelErrorFailsTheWalk)
{
    Dump d;
    d.link("en0", 1, 2).error(-EPERM);
    std::vector<LinkCounters> links;
    int error = 0;
    EXPECT_EQ(parse(d, links, &error), NetlinkWalk::Failed);
    EXPECT_EQ(error, -EPERM);
}

TEST(LinkDump, MalformedBytesFailWithoutReadingPastThem)
{
    struct Case {
        const char* what;
        std::function<void(Dump&)> make;
    } cases[] = {
        {"header cut short", [](Dump& d) { d.link("en0", 1, 2); d.bytes.resize(d.bytes.size() + 7, 0); }},
        {"message length past the datagram", [](Dump& d) { d.link("en0", 1, 2); d.setLength(uint32_t(d.bytes.size() - d.start_ + 64)); }},
        {"message length below its header", [](Dump& d) { d.link("en0", 1, 2); d.setLength(8); }},
        {"message cut inside the datagram", [](Dump& d) { d.link("en0", 1, 2); d.bytes.resize(d.bytes.size() - 20); }},
        {"no room for the interface header", [](Dump& d) { d.begin(RTM_NEWLINK).end(); }},
        {"attribute longer than its message",
         [](Dump& d) { d.begin(RTM_NEWLINK).info(IFF_UP).name("en0").attributeHeader(IFLA_MTU, 200).end(); }},
        {"attribute length below its header",
         [](Dump& d) { d.begin(RTM_NEWLINK).info(IFF_UP).name("en0").attributeHeader(IFLA_MTU, 2).end(); }},
        {"statistics too short",
         [](Dump& d) {
             uint64_t few[4] = {};
             d.begin(RTM_NEWLINK).info(IFF_UP).name("en0").attribute(IFLA_STATS64, few, sizeof few).end();
         }},
        {"mtu too short",
         [](Dump& d) {
             uint16_t m = 1;
             d.begin(RTM_NEWLINK).info(IFF_UP).name("en0").attribute(IFLA_MTU, &m, sizeof m).end();
         }},
        {"no name", [](Dump& d) { d.begin(RTM_NEWLINK).info(IFF_UP).mtu(1500).stats(1, 2).end(); }},
        {"error message too short", [](Dump& d) { d.begin(NLMSG_ERROR, kSeq, 0).end(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dump d;
        c.make(d);
        // An exact-size copy lets the address sanitizer see any read past the end.
        std::vector<uint8_t> exact(d.bytes);
        std::vector<LinkCounters> links;
        EXPECT_EQ(parseLinkDump(exact.data(), exact.size(), kSeq, links), NetlinkWalk::Failed);
    }
}

TEST(LinkDump, NameWithoutTerminatorIsBoundedByItsAttribute)
{
    Dump d;
    d.begin(RTM_NEWLINK).info(IFF_UP).attribute(IFLA_IFNAME, "en0XYZ", 3).stats(1, 2).end().done();
    std::vector<LinkCounters> links;
    ASSERT_EQ(parse(d, links), NetlinkWalk::Done);
    EXPECT_EQ(links[0].name, "en0");
}

TEST(LinkDump, LastMessageWithoutPaddingIsAccepted)
{
    Dump d;
    const uint8_t operstate = 6;
    d.begin(RTM_NEWLINK).info(IFF_UP).name("en0").stats(1, 2).attribute(IFLA_OPERSTATE, &operstate, 1);
    d.bytes.resize(d.bytes.size() - 3); // the last attribute without its padding
    d.end();
    std::vector<LinkCounters> links;
    EXPECT_EQ(parse(d, links), NetlinkWalk::More);
    EXPECT_EQ(links.size(), 1u);
}

// Random damage to a valid dump: the walk may fail, but never reads out of
// bounds (the sanitizer builds watch) and never hands over a nameless link.
TEST(LinkDump, DamagedDumpsNeverMisbehave)
{
    Dump valid;
    valid.link("lo", 1, 1).link("en0", 1000, 2000).link("pdp_ip0", 3, 4, 0).done();
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> bytes = valid.bytes;
        const int damage = 1 + int(next() % 4);
        for (int i = 0; i < damage; ++i)
            bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
        if (next() % 3 == 0)
            bytes.resize(next() % bytes.size());
        std::vector<uint8_t> exact(bytes);
        std::vector<LinkCounters> links;
        parseLinkDump(exact.data(), exact.size(), kSeq, links);
        for (const LinkCounters& l : links) {
            EXPECT_FALSE(l.name.isEmpty());
            EXPECT_LT(l.name.size(), IFNAMSIZ);
        }
    }
}

} // namespace
} // namespace quovan
