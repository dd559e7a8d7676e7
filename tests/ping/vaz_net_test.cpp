// The probe object's pure rules: the echo it builds, the reply it accepts,
// the send-rate rule and the time arithmetic.
#include "toolkit/net/VazNet.h"
#include "toolkit/net/VazPing.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>

namespace quovan {
namespace {

TEST(EchoRequest, LaysOutTheTwentyEightBytes)
{
    const QByteArray echo = VazNet::buildEchoRequest(0xA1B2, 1, timeval{0x01020304, 0x0A0B0C});
    ASSERT_EQ(echo.size(), 28);
    const auto* p = reinterpret_cast<const uchar*>(echo.constData());
    EXPECT_EQ(p[0], 8);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[4], 0xB2); // least significant byte first
    EXPECT_EQ(p[5], 0xA1);
    EXPECT_EQ(p[6], 0x01);
    EXPECT_EQ(p[7], 0x00);
    for (int i = 8; i < 20; ++i)
        EXPECT_EQ(p[i], 0) << "byte " << i;
    EXPECT_EQ(QByteArray(echo.constData() + 20, 8), QByteArray::fromHex("040302010c0b0a00"));
    EXPECT_EQ(internetChecksum(echo.constData(), 28), 0);
}

TEST(EchoReply, CountsOnlyFromThePingedAddressWithOurIdentifierAndSequence)
{
    const quint32 host = htonl(0x7F000001);
    IcmpAnswer ours;
    ours.from = host;
    ours.type = IcmpEchoReply;
    ours.echo = VazNet::buildEchoRequest(0x1234, 1, timeval{});
    ours.echo[0] = 0;
    EXPECT_TRUE(VazNet::isOwnEchoReply(ours, host, 0x1234, 1));

    auto changed = [&](auto edit) {
        IcmpAnswer a = ours;
        edit(a);
        return VazNet::isOwnEchoReply(a, host, 0x1234, 1);
    };
    EXPECT_FALSE(changed([](IcmpAnswer& a) { a.from = htonl(0x7F000002); })) << "another sender";
    EXPECT_FALSE(changed([](IcmpAnswer& a) { a.echo[4] = 0x35; })) << "another process's identifier";
    EXPECT_FALSE(changed([](IcmpAnswer& a) { a.echo[6] = 2; })) << "another sequence";
    EXPECT_FALSE(changed([](IcmpAnswer& a) { a.echo.chop(1); })) << "shorter than 28 bytes";
    EXPECT_FALSE(changed([](IcmpAnswer& a) { a.type = IcmpTimeExceeded; })) << "not a reply";
}

TEST(SendRateRule, PassesAfterTheIntervalOrAnyWholeSecond)
{
    const struct {
        timeval last, now;
        int interval;
        bool ok;
    } cases[] = {
        {{0, 0}, {5, 0}, 10000, true},             // a new socket: last send time zero
        {{10, 0}, {10, 9999}, 10000, false},       // just short
        {{10, 0}, {10, 10000}, 10000, true},       // exactly the interval
        {{10, 999999}, {11, 9998}, 10000, false},  // borrow: 9,999 us
        {{10, 999999}, {11, 9999}, 10000, true},   // borrow: 10,000 us
        {{10, 500000}, {11, 500000}, 5000000, true}, // a whole second passes whatever the interval
        {{10, 0}, {9, 999999}, 0, false},          // time went backwards
    };
    for (const auto& c : cases)
        EXPECT_EQ(VazNet::sendOKAt(c.last, c.interval, c.now), c.ok)
            << c.last.tv_sec << "." << c.last.tv_usec << " -> " << c.now.tv_sec << "." << c.now.tv_usec;
}

TEST(SendRateRule, PacketsPerSecondSetsTheInterval)
{
    VazNet net;
    EXPECT_EQ(net.icmpSendInterval(), 10000);
    net.setIcmpPacketsPerSec(0);
    EXPECT_EQ(net.icmpSendInterval(), 10000);
    net.setIcmpPacketsPerSec(4);
    EXPECT_EQ(net.icmpSendInterval(), 250000);
    net.setIcmpPacketsPerSec(3);
    EXPECT_EQ(net.icmpSendInterval(), 333333);
}

TEST(PingTime, RoundTripBorrowsAndTimeOutFallsAtThreeSeconds)
{
    EXPECT_DOUBLE_EQ(VazNet::elapsedMs(timeval{10, 999900}, timeval{11, 100}), 0.2);
    EXPECT_DOUBLE_EQ(VazNet::elapsedMs(timeval{10, 0}, timeval{12, 500000}), 2500.0);
    EXPECT_FALSE(VazPing::checkForTimeout(timeval{100, 500000}, timeval{103, 499999}));
    EXPECT_TRUE(VazPing::checkForTimeout(timeval{100, 500000}, timeval{103, 500000}));
}

TEST(PingHost, DottedAddressesNeedNoLookUp)
{
    quint32 addr = 0;
    ASSERT_TRUE(VazNet::resolveIpv4("127.0.0.1", &addr));
    EXPECT_EQ(addr, htonl(0x7F000001));
    EXPECT_FALSE(VazNet::resolveIpv4("", &addr));
    EXPECT_EQ(addr, INADDR_NONE);

    VazNet net;
    EXPECT_EQ(net.icmpSock(), -1) << "no socket is -1";
}

} // namespace
} // namespace quovan
