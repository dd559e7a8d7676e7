// The tracer's pure parts: the probe it sends and the hop an answer names.
#include "toolkit/net/VazNet.h"
#include "toolkit/net/VazTrace.h"

#include <gtest/gtest.h>
#include <cstring>

namespace quovan {
namespace {

TEST(TraceProbe, TwentyBytesWithTheTtlAsSequence)
{
    const QByteArray probe = VazTrace::buildProbe(0x1234, 17);
    ASSERT_EQ(probe.size(), 20);
    EXPECT_EQ(probe[0], char(8));
    EXPECT_EQ(probe[1], char(0));
    quint16 id = 0, seq = 0;
    std::memcpy(&id, probe.constData() + 4, 2); // host byte order
    std::memcpy(&seq, probe.constData() + 6, 2);
    EXPECT_EQ(id, 0x1234);
    EXPECT_EQ(seq, 17);
    EXPECT_EQ(probe.mid(8), QByteArray(12, '\0'));
    EXPECT_EQ(internetChecksum(probe.constData(), 20), 0);
}

TEST(TraceAnswer, NamesItsHopOnlyWhenItIsOursAndInTheList)
{
    const quint16 ours = 0x4242;
    auto answer = [&](quint8 type, quint16 id, quint16 seq) {
        IcmpAnswer a;
        a.type = type;
        a.echo = VazTrace::buildProbe(id, seq);
        return a;
    };
    const struct {
        const char* what;
        IcmpAnswer answer;
        int hop;
    } cases[] = {
        {"router", answer(11, ours, 3), 3},
        {"destination", answer(0, ours, 8), 8},
        {"unreachable", answer(3, ours, 2), 2},
        {"last hop of the list", answer(11, ours, 30), 30},
        {"sequence 0", answer(11, ours, 0), 0},
        {"sequence past the list", answer(11, ours, 31), 0},
        {"another identifier", answer(11, 0x4243, 3), 0},
        {"our own request", answer(8, ours, 3), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VazTrace::hopForAnswer(c.answer, ours, 30), c.hop) << c.what;

    IcmpAnswer cut = answer(11, ours, 3);
    cut.echo.truncate(7);
    EXPECT_EQ(VazTrace::hopForAnswer(cut, ours, 30), 0) << "too short to hold the sequence";
}

} // namespace
} // namespace quovan
