#include "toolkit/ui/VazStringValue.h"

#include <gtest/gtest.h>

namespace quovan {

TEST(VazStringValue, DecimalTextsTruncateToTwoDigits)
{
    struct Case { ByteCount v; const char* mb; const char* kb; const char* gb; };
    const Case cases[] = {
        {0, "0.00", "0.00", "0.00"},
        {524288, "0.50", "512.00", "0.00"},
        {1610612736, "1536.00", "1572864.00", "1.50"},
        {1048575, "0.99", "1023.99", "0.00"}, // never "0.100" / "1023.102"
        {1023, "0.00", "0.99", "0.00"},
        {(ByteCount(1) << 30) - 1, "1023.99", "1048575.99", "0.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(VazStringValue::stringMbVal(c.v), c.mb);
        EXPECT_EQ(VazStringValue::stringKbVal(c.v), c.kb);
        EXPECT_EQ(VazStringValue::stringGbVal(c.v), c.gb);
    }
}

TEST(VazStringValue, UnitCodesAndUnknown)
{
    EXPECT_EQ(VazStringValue::stringValueWithUnits(524288, 0), "0.50 MB");
    EXPECT_EQ(VazStringValue::stringValueWithUnits(524288, 1), "512.00 KB");
    EXPECT_EQ(VazStringValue::stringValueWithUnits(1610612736, 2), "1.50 GB");
    EXPECT_EQ(VazStringValue::stringValueWithUnits(524288, 7), "512.00 KB");
    EXPECT_EQ(VazStringValue::stringIntValueWithUnits(1610612736, 0), "1536 MB");
    EXPECT_EQ(VazStringValue::stringIntValue(1610612736, 2), "1");
    EXPECT_EQ(VazStringValue(2).stringValue(1610612736), "1.50");
    for (int code : {0, 1, 2, 7, -1}) {
        EXPECT_EQ(VazStringValue::stringValue(UnknownByteCount, code), "Unknown");
        EXPECT_EQ(VazStringValue::stringValueWithUnits(UnknownByteCount, code), "Unknown");
        EXPECT_EQ(VazStringValue::stringIntValue(UnknownByteCount, code), "Unknown");
        EXPECT_EQ(VazStringValue::stringIntValueWithUnits(UnknownByteCount, code), "Unknown");
    }
    // The single-unit forms print the all-ones count as a number.
    EXPECT_EQ(VazStringValue::stringMbIntVal(UnknownByteCount), QString::number((ByteCount(1) << 44) - 1));
    EXPECT_EQ(VazStringValue::stringKbVal(UnknownByteCount), "18014398509481983.99");
}

TEST(VazStringValue, DaySuffixes)
{
    const std::pair<int, const char*> cases[] = {
        {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"}, {12, "12th"}, {13, "13th"},
        {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {31, "31st"}, {32, "32th"}, {0, "0th"}, {-1, "-1th"},
    };
    for (auto [day, text] : cases)
        EXPECT_EQ(VazStringValue::stringDaySuffix(day), text) << day;
}

} // namespace quovan
