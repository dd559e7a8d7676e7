// What typed text means in the editors' fields, in the C locale and in de_DE.
#include "usage/screens/QuovanEntryText.h"
#include <gtest/gtest.h>

namespace quovan {
namespace {

constexpr ByteCount MB = 1048576;

TEST(EntryText, QuotaFieldTakesTheLeadingWholeMegabytes)
{
    struct Case {
        const char16_t* text;
        std::optional<ByteCount> bytes;
    };
    const Case cases[] = {
        {u"1500", 1500 * MB},
        {u"12abc", 12 * MB},          // the first other character ends the number
        {u"1,500", 1 * MB},           // so does a group separator
        {u"1.5", 1 * MB},
        {u"  42", 42 * MB},
        {u"\n7\n8", 7 * MB},          // pasted lines: blanks first, the first line's number
        {u"+5", 5 * MB},
        {u"0", 0},                    // no quota
        {u"00", std::nullopt},        // 0 only when typed as "0"
        {u" 0", std::nullopt},
        {u"", std::nullopt},
        {u"abc", std::nullopt},
        {u"-5", std::nullopt},        // a negative quota is refused, never wrapped
        {u"-0", std::nullopt},
        {u"\uFF11\uFF12", std::nullopt}, // full-width digits are not digits here
        {u"8796093022207", 8796093022207ULL * MB},    // the largest that fits a signed 64-bit count
        {u"8796093022208", std::nullopt},              // one more does not
        {u"17592186044415", std::nullopt},             // what an all-ones quota shows
        {u"99999999999999999999999", std::nullopt},    // overflows while reading
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuovanEntryText::quotaBytes(QString::fromUtf16(c.text)), c.bytes) << QString::fromUtf16(c.text).toStdString();
}

TEST(EntryText, AdjustmentReadsPlainDecimalsOnly)
{
    struct Case {
        const char16_t* text;
        const char* locale;
        std::optional<float> mb;
    };
    const Case cases[] = {
        {u"500", "C", 500.0f},
        {u"1.5", "C", 1.5f},
        {u"1,5", "C", 1.0f},           // not the C locale's separator: ends the number
        {u"1,5", "de_DE", 1.5f},
        {u"1.5", "de_DE", 1.5f},       // "." is taken in any locale
        {u"1.000,5", "de_DE", 1.0f},   // one separator only: group marks end it
        {u"12abc", "C", 12.0f},
        {u"1e5", "C", 1.0f},           // no exponent
        {u"0x10", "C", 0.0f},          // no hex
        {u"inf", "C", 0.0f},           // not a number: reads as 0 (the usage is reset)
        {u"nan", "C", 0.0f},
        {u"abc", "C", 0.0f},
        {u"\uFF15", "C", 0.0f},
        {u"-3", "C", -3.0f},
        {u"  2.25\n9", "C", 2.25f},
        {u"", "C", std::nullopt},      // nothing typed: nothing stored
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuovanEntryText::adjustmentMegabytes(QString::fromUtf16(c.text), QLocale(QString::fromLatin1(c.locale))), c.mb)
            << QString::fromUtf16(c.text).toStdString() << " in " << c.locale;
}

TEST(EntryText, AdjustmentTargetIsBoundedBeforeTheConversion)
{
    EXPECT_EQ(QuovanEntryText::adjustmentTargetBytes(500), 524288000u);
    EXPECT_EQ(QuovanEntryText::adjustmentTargetBytes(1.5f), 1572864u);
    EXPECT_EQ(QuovanEntryText::adjustmentTargetBytes(-3), 0u);
    const ByteCount limit = ByteCount(QuovanEntryText::adjustmentLimitMegabytes) * MB;
    EXPECT_EQ(QuovanEntryText::adjustmentTargetBytes(1000000), limit);
    EXPECT_EQ(QuovanEntryText::adjustmentTargetBytes(1000001), limit) << "one bound for every amount above it";
    EXPECT_EQ(QuovanEntryText::adjustmentTargetBytes(1e30f), limit);
    EXPECT_EQ(QuovanEntryText::adjustmentTargetBytes(std::numeric_limits<float>::infinity()), limit);
    EXPECT_EQ(QuovanEntryText::adjustmentTargetBytes(std::numeric_limits<float>::quiet_NaN()), 0u);
}

TEST(EntryText, CycleNumbersAreCheckedBeforeNarrowing)
{
    struct Case {
        const char16_t* text;
        const char* locale;
        std::optional<int> value; // range 1..500
    };
    const Case cases[] = {
        {u"30", "C", 30},
        {u"7.5", "C", 7},              // cut to whole days
        {u"7,5", "de_DE", 7},
        {u" 12 ", "C", 12},
        {u"+5", "C", 5},
        {u"500", "C", 500},
        {u"501", "C", std::nullopt},
        {u"0", "C", std::nullopt},
        {u"0.5", "C", std::nullopt},
        {u"-5", "C", std::nullopt},
        {u"", "C", std::nullopt},       // no number reads as 0
        {u"abc", "C", std::nullopt},
        {u"12abc", "C", std::nullopt},  // the formatter reads whole texts only
        {u"1\n2", "C", std::nullopt},
        {u"\uFF11\uFF12", "C", std::nullopt},
        {u"4294967297", "C", std::nullopt}, // would wrap to 1 as an int
        {u"1e400", "C", std::nullopt},
        {u"inf", "C", std::nullopt},
        {u"nan", "C", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuovanEntryText::cycleNumber(QString::fromUtf16(c.text), 1, 500, QLocale(QString::fromLatin1(c.locale))), c.value)
            << QString::fromUtf16(c.text).toStdString() << " in " << c.locale;
}

} // namespace
} // namespace quovan
