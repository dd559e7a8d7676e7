#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

namespace quovan {
namespace {

const QDateTime kMoment(QDate(2026, 12, 19), QTime(22, 5, 9), QTimeZone::utc()); // a Saturday

class DateFormatterTest : public ::testing::Test {
protected:
    void TearDown() override { Calendar::setTimeZoneForTesting(QTimeZone()); }
};

TEST_F(DateFormatterTest, StylesInTheCalendarZone)
{
    Calendar::setTimeZoneForTesting(QTimeZone("UTC"));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    struct Case {
        DateStyle date, time;
        const char* expected;
    } cases[] = {
        {DateStyle::Short, DateStyle::None, "12/19/26"},
        {DateStyle::Medium, DateStyle::None, "Dec 19, 2026"},
        {DateStyle::Long, DateStyle::None, "December 19, 2026"},
        {DateStyle::Full, DateStyle::None, "Saturday, December 19, 2026"},
        {DateStyle::None, DateStyle::Short, "10:05\u202FPM"},
        {DateStyle::None, DateStyle::Medium, "10:05:09\u202FPM"},
        {DateStyle::Medium, DateStyle::Short, "Dec 19, 2026, 10:05\u202FPM"},
        {DateStyle::None, DateStyle::None, ""},
    };
    for (const Case& c : cases) {
        DateFormatter f(c.date, c.time);
        f.setLocale(us);
        // Locale data differ in the space before AM/PM; compare with plain spaces.
        QString text = f.stringFromDate(kMoment);
        text.replace(QChar(0x202F), QChar(' '));
        QString expected = QString::fromUtf8(c.expected);
        expected.replace(QChar(0x202F), QChar(' '));
        EXPECT_EQ(text, expected) << int(c.date) << "/" << int(c.time);
    }
    DateFormatter dateOnly(DateStyle::Short, DateStyle::None);
    dateOnly.setLocale(us);
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin"));
    EXPECT_EQ(dateOnly.stringFromDate(kMoment), "12/19/26"); // 23:05 in Berlin
    Calendar::setTimeZoneForTesting(QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(dateOnly.stringFromDate(kMoment), "12/20/26");
    EXPECT_EQ(dateOnly.stringFromDate(QDateTime()), "");
}

TEST_F(DateFormatterTest, FixedPatternsKeepAsciiDigitsWhateverTheLanguage)
{
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin"));
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(f.stringFromDate(kMoment), "2026-12-19 23:05:09");
    f.setTimeZone(QTimeZone::utc());
    EXPECT_EQ(f.stringFromDate(kMoment), "2026-12-19 22:05:09");
    // while the styles speak the user's language
    EXPECT_FALSE(DateFormatter(DateStyle::Short, DateStyle::None).stringFromDate(kMoment).contains("2026"));
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace quovan
