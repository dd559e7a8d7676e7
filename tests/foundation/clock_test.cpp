#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace quovan {
namespace {

QDateTime utc(const char* iso)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    t.setTimeZone(QTimeZone::utc());
    return t;
}

class CalendarTest : public ::testing::Test {
protected:
    void useZone(const char* id)
    {
        const QTimeZone zone(id);
        ASSERT_TRUE(zone.isValid()) << id;
        Calendar::setTimeZoneForTesting(zone);
    }
    void TearDown() override
    {
        Calendar::setTimeZoneForTesting(QTimeZone());
        Clock::setNowForTesting({});
    }
};

TEST_F(CalendarTest, ClockIsInjectableAndRestores)
{
    const QDateTime fixed = utc("2026-12-19T10:00:00");
    Clock::setFixedNowForTesting(fixed);
    EXPECT_EQ(Clock::now(), fixed);
    int calls = 0;
    Clock::setNowForTesting([&] { return fixed.addSecs(++calls); });
    EXPECT_EQ(Clock::now(), fixed.addSecs(1));
    EXPECT_EQ(Clock::now(), fixed.addSecs(2));
    Clock::setNowForTesting({});
    EXPECT_LT(qAbs(Clock::now().secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(CalendarTest, ComponentsOverflowTheCalendarWay)
{
    useZone("UTC");
    struct Case {
        int y, mo, d, h, mi, s;
        const char* expected;
    } cases[] = {
        {2026, 4, 31, 0, 0, 0, "2026-05-01T00:00:00"},
        {2026, 13, 1, 0, 0, 0, "2027-01-01T00:00:00"},
        {2026, 0, 1, 0, 0, 0, "2025-12-01T00:00:00"},
        {2026, -11, 15, 0, 0, 0, "2025-01-15T00:00:00"},
        {2026, 3, 0, 0, 0, 0, "2026-02-28T00:00:00"},
        {2024, 2, 30, 0, 0, 0, "2024-03-01T00:00:00"},
        {2026, 12, 31, 24, 0, 0, "2027-01-01T00:00:00"},
        {2026, 1, 1, 0, 0, -1, "2025-12-31T23:59:59"},
        {2026, 1, 1, 0, 90, 0, "2026-01-01T01:30:00"},
        {2026, 1, 45, 49, 0, 0, "2026-02-16T01:00:00"},
    };
    EXPECT_FALSE(Calendar::dateFromComponents(std::numeric_limits<int>::max(), 13, 1).isValid());
    for (const Case& c : cases)
        EXPECT_EQ(Calendar::dateFromComponents(c.y, c.mo, c.d, c.h, c.mi, c.s), utc(c.expected))
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

TEST_F(CalendarTest, SkippedTimeMovesPastTheGapAndRepeatedTimeTakesTheFirst)
{
    useZone("Europe/Berlin");
    // 2026-03-29 02:00 CET jumps to 03:00 CEST.
    EXPECT_EQ(Calendar::dateFromComponents(2026, 3, 29, 2, 30), utc("2026-03-29T01:30:00"));
    EXPECT_EQ(Calendar::toLocal(utc("2026-03-29T01:30:00")).time(), QTime(3, 30));
    // 2026-10-25 03:00 CEST falls back to 02:00 CET: 02:30 happens twice.
    EXPECT_EQ(Calendar::dateFromComponents(2026, 10, 25, 2, 30), utc("2026-10-25T00:30:00"));
    EXPECT_EQ(Calendar::dateFromComponents(2026, 10, 25, 3, 30), utc("2026-10-25T02:30:00"));
}

TEST_F(CalendarTest, StartOfDayWhenTheChangeSkipsMidnight)
{
    useZone("America/Sao_Paulo");
    // 2018-11-04 00:00 -03 jumped to 01:00 -02: the day begins at 01:00.
    const QDateTime first = Calendar::startOfDay(QDate(2018, 11, 4));
    EXPECT_EQ(first, utc("2018-11-04T03:00:00"));
    EXPECT_EQ(Calendar::localDate(first), QDate(2018, 11, 4));
    EXPECT_EQ(Calendar::startOfDay(utc("2018-11-04T15:00:00")), first);
    EXPECT_EQ(Calendar::startOfDay(utc("2018-11-04T02:59:59")), utc("2018-11-03T03:00:00"));

    useZone("Asia/Beirut");
    // 2026-03-29 00:00 EET jumps to 01:00 EEST.
    EXPECT_EQ(Calendar::startOfDay(QDate(2026, 3, 29)), utc("2026-03-28T22:00:00"));
    EXPECT_EQ(Calendar::startOfDay(QDate(2026, 3, 30)), utc("2026-03-29T21:00:00"));
}

TEST_F(CalendarTest, WholeDaysStayWholeAcrossDaylightSavingChanges)
{
    struct Case {
        const char* zone;
        QDate from, to;
        qint64 expected;
    } cases[] = {
        {"UTC", {2026, 3, 28}, {2026, 3, 31}, 3},
        {"Europe/Berlin", {2026, 3, 29}, {2026, 3, 30}, 1},   // a 23-hour day
        {"Europe/Berlin", {2026, 10, 25}, {2026, 10, 26}, 1}, // a 25-hour day
        {"Europe/Berlin", {2026, 3, 1}, {2026, 4, 1}, 31},
        {"Europe/Berlin", {2026, 4, 1}, {2026, 3, 1}, -31},
        {"America/Sao_Paulo", {2018, 11, 3}, {2018, 11, 5}, 2},
        {"Asia/Beirut", {2026, 3, 28}, {2026, 3, 29}, 1},
    };
    for (const Case& c : cases) {
        useZone(c.zone);
        EXPECT_EQ(Calendar::wholeDaysBetween(Calendar::startOfDay(c.from), Calendar::startOfDay(c.to)),
                  c.expected)
            << c.zone << " " << c.from.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(CalendarTest, WholeDaysCountOnlyCompletedDays)
{
    useZone("Europe/Berlin");
    const QDateTime from = Calendar::dateFromComponents(2026, 3, 28, 10, 0);
    EXPECT_EQ(Calendar::wholeDaysBetween(from, Calendar::dateFromComponents(2026, 3, 29, 9, 59)), 0);
    EXPECT_EQ(Calendar::wholeDaysBetween(from, Calendar::dateFromComponents(2026, 3, 29, 10, 0)), 1);
    EXPECT_EQ(Calendar::wholeDaysBetween(from, Calendar::dateFromComponents(2026, 3, 27, 10, 1)), 0);
    EXPECT_EQ(Calendar::wholeDaysBetween(from, Calendar::dateFromComponents(2026, 3, 27, 10, 0)), -1);
}

TEST_F(CalendarTest, AddingDaysAndMonthsKeepsTheWallClockTime)
{
    useZone("Europe/Berlin");
    const QDateTime noon = Calendar::dateFromComponents(2026, 3, 28, 12, 0);
    EXPECT_EQ(Calendar::addDays(noon, 1), utc("2026-03-29T10:00:00")); // 12:00 CEST
    EXPECT_EQ(Calendar::addDays(noon, -1), utc("2026-03-27T11:00:00"));
    EXPECT_EQ(Calendar::addDays(noon.addMSecs(250), 1), utc("2026-03-29T10:00:00").addMSecs(250));
    EXPECT_EQ(Calendar::addMonths(Calendar::dateFromComponents(2026, 1, 31, 8, 0), 1),
              Calendar::dateFromComponents(2026, 2, 28, 8, 0));
    EXPECT_EQ(Calendar::addMonths(Calendar::dateFromComponents(2026, 3, 31, 8, 0), -1),
              Calendar::dateFromComponents(2026, 2, 28, 8, 0));
    EXPECT_EQ(Calendar::addMonths(Calendar::dateFromComponents(2026, 12, 15), 2),
              Calendar::dateFromComponents(2027, 2, 15));
}

TEST_F(CalendarTest, WeekdayStartsOnSundayInTheLocalZone)
{
    const QDateTime lateSaturdayUtc = utc("2026-12-19T23:30:00");
    useZone("UTC");
    EXPECT_EQ(Calendar::weekday(lateSaturdayUtc), 7);
    EXPECT_EQ(Calendar::weekday(utc("2026-12-20T12:00:00")), 1);
    EXPECT_EQ(Calendar::weekday(utc("2026-12-21T12:00:00")), 2);
    useZone("Europe/Berlin");
    EXPECT_EQ(Calendar::weekday(lateSaturdayUtc), 1); // already Sunday 00:30
    EXPECT_EQ(Calendar::localDate(lateSaturdayUtc), QDate(2026, 12, 20));
}

TEST_F(CalendarTest, AnInvalidZoneRestoresTheSystemZone)
{
    useZone("Asia/Beirut");
    Calendar::setTimeZoneForTesting(QTimeZone());
    EXPECT_TRUE(Calendar::timeZone().isValid());
    EXPECT_NE(Calendar::timeZone().id(), QByteArray("Asia/Beirut"));
}

} // namespace
} // namespace quovan
