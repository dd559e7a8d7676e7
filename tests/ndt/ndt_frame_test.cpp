// The pure NDT framing helpers: what the client makes of outside bytes.
#include "speedtest/engine/NdtFrame.h"

#include <gtest/gtest.h>

#include <clocale>

namespace quovan {
namespace {

TEST(NdtFrame, DecodesOnlyWholeNumbersInsideThe32BitRange)
{
    struct Case {
        QByteArray text;
        int result;
        int value;
    };
    const Case cases[] = {
        {"0", 0, 0},
        {"9990", 0, 9990},
        {"3001", 0, 3001},
        {"-5", 0, -5},
        {"2147483646", 0, 2147483646},
        {"", 12, 0},
        {" ", 12, 0},
        {"5x", 12, 0},
        {"12 13", 12, 0},
        {"2147483647", 12, 0},  // the old parser's overflow value
        {"-2147483648", 12, 0},
        {"3000000000", 12, 0},
        {"99999999999999999999999", 12, 0},
        {QByteArray("5\0" "7", 3), 12, 0}, // a NUL does not end the payload early
    };
    for (const Case& c : cases) {
        int value = -1;
        EXPECT_EQ(ndtDecodeInt(c.text.constData(), size_t(c.text.size()), &value), c.result) << c.text.constData();
        if (c.result == 0) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(NdtFrame, ParsesWholeFramesAndRefusesOverlongOnesEarly)
{
    const QByteArray msg = ndtBuildMessage(NdtTestMsg, QByteArray("1234"));
    ASSERT_EQ(msg, QByteArray("\x05\x00\x04" "1234", 7));
    const auto* data = reinterpret_cast<const unsigned char*>(msg.constData());
    NdtFrame frame;
    size_t consumed = 0;
    for (size_t cut = 0; cut < size_t(msg.size()); ++cut)
        EXPECT_EQ(ndtParseFrame(data, cut, NdtMaxPayload, &frame, &consumed), NdtFrameStatus::NeedMore) << cut;
    ASSERT_EQ(ndtParseFrame(data, size_t(msg.size()), NdtMaxPayload, &frame, &consumed), NdtFrameStatus::Complete);
    EXPECT_EQ(frame.header.type, NdtTestMsg);
    EXPECT_EQ(frame.header.length, 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(frame.payload), 4), "1234");
    EXPECT_EQ(consumed, 7u);

    const unsigned char at8224[] = {2, 0x20, 0x20};
    const unsigned char at8225[] = {2, 0x20, 0x21};
    const unsigned char at65535[] = {2, 0xff, 0xff};
    EXPECT_EQ(ndtParseFrame(at8224, 3, NdtMaxPayload, &frame, &consumed), NdtFrameStatus::NeedMore);
    EXPECT_EQ(ndtParseFrame(at8225, 3, NdtMaxPayload, &frame, &consumed), NdtFrameStatus::TooLong);
    EXPECT_EQ(ndtParseFrame(at65535, 3, NdtMaxPayload, &frame, &consumed), NdtFrameStatus::TooLong);

    // A payload beyond the 16-bit length cannot be framed at all.
    EXPECT_TRUE(ndtBuildMessage(NdtTestMsg, QByteArray(65536, 'x')).isEmpty());
    EXPECT_EQ(ndtBuildMessage(NdtTestMsg, QByteArray(65535, 'x')).size(), 65538);
}

TEST(NdtFrame, ScansTheTestListWithinItsOwnLengthAndFirst30Characters)
{
    using V = std::vector<int>;
    EXPECT_EQ(ndtScanTestList("2 4 ", 4), (V{2, 4}));
    EXPECT_EQ(ndtScanTestList("4 2", 3), (V{4, 2}));
    EXPECT_EQ(ndtScanTestList("16 32 8", 7), (V{2})); // digits of other tests count one by one
    EXPECT_EQ(ndtScanTestList("4\0" "2", 3), (V{4}));
    const QByteArray longList = QByteArray(29, ' ') + "24";
    EXPECT_EQ(ndtScanTestList(longList.constData(), size_t(longList.size())), (V{2}));
    // The length is the payload's, not a NUL the caller may have put after it.
    const char unterminated[] = {'4', '4', '4'};
    EXPECT_EQ(ndtScanTestList(unterminated, 2), (V{4, 4}));
}

TEST(NdtFrame, KilobitTextIgnoresTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"})
        if (std::setlocale(LC_NUMERIC, name)) {
            EXPECT_EQ(ndtKbpsText(6100.0f), "49") << name;
            EXPECT_EQ(ndtKbpsText(1234567.0f), "9877") << name;
            EXPECT_EQ(ndtKbpsText(125000000.0f), "1000000") << name; // no grouping
            EXPECT_EQ(ndtKbpsText(0.0f), "0") << name;
        }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NdtFrame, HeartbeatAnswerIsThreeBytesLeastSignificantFirst)
{
    EXPECT_EQ(ndtWaitingPayload(6), QByteArray("\x16\x00\x00", 3));
    EXPECT_EQ(ndtWaitingPayload(0x1234), QByteArray("\x34\x12\x00", 3));
}

} // namespace
} // namespace quovan
