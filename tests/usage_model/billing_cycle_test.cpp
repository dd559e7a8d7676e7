// Cycle dates of the three modes, run in UTC, in a zone with daylight-saving
// changes at night and in one whose spring change skips midnight.
#include "platform/foundation/Clock.h"
#include "usage/model/BillingCycle.h"

#include <gtest/gtest.h>

namespace quovan {

namespace {

class BillingCycleTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const QTimeZone zone(GetParam());
        ASSERT_TRUE(zone.isValid()) << GetParam();
        Calendar::setTimeZoneForTesting(zone);
    }
    void TearDown() override { Calendar::setTimeZoneForTesting(QTimeZone()); }

    static QDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
    {
        return Calendar::dateFromComponents(y, mo, d, h, mi, s);
    }
    static QDateTime midnight(int y, int mo, int d) { return Calendar::startOfDay(QDate(y, mo, d)); }
};

} // namespace

TEST_P(BillingCycleTest, MonthDayCycleHoldsNow)
{
    struct Case {
        int m;
        QDateTime now;
        QDate start, end;
        int days;
    };
    const Case cases[] = {
        {15, at(2024, 3, 10), {2024, 2, 15}, {2024, 3, 15}, 29},
        {15, at(2024, 3, 15, 0), {2024, 3, 15}, {2024, 4, 15}, 31}, // the start moment itself
        {15, at(2024, 3, 14, 23, 59, 59), {2024, 2, 15}, {2024, 3, 15}, 29},
        {15, at(2024, 12, 20), {2024, 12, 15}, {2025, 1, 15}, 31},
        {15, at(2024, 1, 5), {2023, 12, 15}, {2024, 1, 15}, 31},
        {31, at(2023, 4, 10), {2023, 3, 31}, {2023, 5, 1}, 31}, // 31 April is 1 May
        // Early March: 31 February 2023 is 3 March, so 1 March still lies in
        // the cycle that began on 31 January.
        {31, at(2023, 3, 1), {2023, 1, 31}, {2023, 3, 3}, 31},
        {31, at(2023, 3, 3, 0), {2023, 3, 3}, {2023, 3, 31}, 28},
        {30, at(2024, 3, 1, 0), {2024, 3, 1}, {2024, 3, 30}, 29}, // 30 February 2024 is 1 March
        {29, at(2024, 2, 29), {2024, 2, 29}, {2024, 3, 29}, 29},
        {29, at(2023, 2, 15), {2023, 1, 29}, {2023, 3, 1}, 31}, // no 29 February in 2023
        {31, at(2024, 12, 31), {2024, 12, 31}, {2025, 1, 31}, 31},
        {1, at(2024, 12, 31, 23, 59, 59), {2024, 12, 1}, {2025, 1, 1}, 31},
        {1, at(2025, 1, 1, 0), {2025, 1, 1}, {2025, 2, 1}, 31},
        {15, at(2024, 3, 31, 12), {2024, 3, 15}, {2024, 4, 15}, 31}, // over the European spring change
        {8, at(2024, 9, 10), {2024, 9, 8}, {2024, 10, 8}, 30},      // Chile's change skips 8 September 00:00
        {60, at(2024, 3, 10), {2024, 2, 29}, {2024, 3, 31}, 31},    // day 60 carries into the month after
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("day %1 at %2").arg(c.m).arg(c.now.toString(Qt::ISODate)).toStdString());
        const auto d = billingCycleDates({c.m, std::nullopt, std::nullopt, std::nullopt}, c.now);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->start, Calendar::startOfDay(c.start));
        EXPECT_EQ(d->end, Calendar::startOfDay(c.end));
        EXPECT_EQ(Calendar::localDate(d->start), c.start);
        EXPECT_LE(d->start, c.now);
        EXPECT_LT(c.now, d->end);
        EXPECT_EQ(d->days, c.days);
    }
}

TEST_P(BillingCycleTest, MonthDayWithHugeDayNumberStaysCheap)
{
    const QDateTime now = at(2024, 3, 10);
    const auto d = billingCycleDates({std::numeric_limits<int>::max(), {}, {}, {}}, now);
    ASSERT_TRUE(d);
    EXPECT_LE(d->start, now);
    EXPECT_LT(now, d->end);
}

TEST_P(BillingCycleTest, WeekdayCycleEndsOnTheWeekday)
{
    struct Case {
        int w;
        QDateTime now;
        QDate start, end;
    };
    const Case cases[] = {
        {2, at(2024, 3, 13), {2024, 3, 11}, {2024, 3, 18}},    // Monday, on a Wednesday
        {2, at(2024, 3, 11, 0), {2024, 3, 11}, {2024, 3, 18}}, // on the Monday itself
        {1, at(2024, 3, 16, 23), {2024, 3, 10}, {2024, 3, 17}},
        {7, at(2024, 3, 10), {2024, 3, 9}, {2024, 3, 16}},
        {2, at(2024, 3, 28), {2024, 3, 25}, {2024, 4, 1}},     // over the European spring change
        {2, at(2024, 10, 30), {2024, 10, 28}, {2024, 11, 4}},  // and the autumn one
        {1, at(2024, 9, 10), {2024, 9, 8}, {2024, 9, 15}},     // Chile: Sunday 8 September has no midnight
    };
    if (QByteArray(GetParam()) == "America/Santiago") { // the fixture really skips that midnight
        ASSERT_EQ(Calendar::toLocal(midnight(2024, 9, 8)).time(), QTime(1, 0));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("weekday %1 at %2").arg(c.w).arg(c.now.toString(Qt::ISODate)).toStdString());
        const auto d = billingCycleDates({std::nullopt, std::nullopt, std::nullopt, c.w}, c.now);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->start, Calendar::startOfDay(c.start));
        EXPECT_EQ(d->end, Calendar::startOfDay(c.end));
        EXPECT_EQ(Calendar::weekday(d->end), c.w);
        EXPECT_EQ(d->days, 7);
    }
}

TEST_P(BillingCycleTest, CustomCycleStepsWholeDaysFromTheAnchor)
{
    constexpr qint64 day = 86400;
    const QDateTime anchor = midnight(2023, 1, 1);
    struct Case {
        int n;
        QDateTime anchor, now;
        qint64 startDaysFromAnchor;
    };
    const Case cases[] = {
        {30, anchor, at(2023, 2, 15), 30},
        {30, anchor, anchor.addSecs(30 * day), 0},           // an end that is now has not passed
        {30, anchor, anchor.addSecs(30 * day).addMSecs(1), 30},
        {30, anchor, anchor.addSecs(-5 * day), 0},           // anchor in the future: the window from it
        {30, midnight(2024, 3, 15), at(2024, 3, 20), 0},     // across the spring change in Europe
        {7, midnight(2024, 10, 21), at(2024, 10, 29), 7},    // across the autumn one
        {10, midnight(2024, 9, 1), at(2024, 9, 9), 0},       // across Chile's skipped midnight
        {100000, anchor, at(2025, 1, 1), 0},                  // seconds beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 days at %2").arg(c.n).arg(c.now.toString(Qt::ISODate)).toStdString());
        const auto d = billingCycleDates({std::nullopt, c.n, c.anchor, std::nullopt}, c.now);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->start, c.anchor.addSecs(c.startDaysFromAnchor * day));
        EXPECT_EQ(d->start.secsTo(d->end), qint64(c.n) * day);
        EXPECT_EQ(d->days, c.n);
    }
    // Without an anchor the cycle starts now.
    const QDateTime now = at(2024, 6, 1, 9, 30);
    const auto d = billingCycleDates({std::nullopt, 3, std::nullopt, std::nullopt}, now);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->start, now);
}

TEST_P(BillingCycleTest, ModePriorityAndUnusableValues)
{
    const QDateTime now = at(2024, 3, 13);
    const QDateTime anchor = midnight(2024, 3, 1);
    // Month day 0 passes to custom days; a month day wins over everything.
    auto d = billingCycleDates({0, 10, anchor, 2}, now);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->start, anchor.addSecs(10 * 86400));
    d = billingCycleDates({15, 10, anchor, 2}, now);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->start, midnight(2024, 2, 15));
    d = billingCycleDates({-1, 0, std::nullopt, 3}, now);
    ASSERT_TRUE(d);
    EXPECT_EQ(Calendar::weekday(d->end), 3);
    EXPECT_FALSE(billingCycleDates({std::nullopt, std::nullopt, std::nullopt, 9}, now));
    EXPECT_FALSE(billingCycleDates({std::nullopt, std::nullopt, std::nullopt, 0}, now));
    EXPECT_FALSE(billingCycleDates({}, now));
}

TEST_P(BillingCycleTest, SettingsOfTheWrongTypeReadAsAbsent)
{
    QVariantMap settings;
    settings.insert(BillCycleKey::MonthDay, QStringLiteral("15"));
    settings.insert(BillCycleKey::CustomDays, true);
    settings.insert(BillCycleKey::CustomDate, QStringLiteral("2024-01-01"));
    settings.insert(BillCycleKey::Weekday, 2.0);
    const CycleSettings s = CycleSettings::fromDictionary(settings);
    EXPECT_FALSE(s.monthDay);
    EXPECT_FALSE(s.customDays);
    EXPECT_FALSE(s.customAnchor);
    EXPECT_EQ(s.weekday, 2);
    settings.insert(BillCycleKey::MonthDay, qint64(1) << 40); // beyond an int
    EXPECT_FALSE(CycleSettings::fromDictionary(settings).monthDay);
}

TEST_P(BillingCycleTest, DayIntoCycle)
{
    EXPECT_EQ(dayIntoCycle(midnight(2024, 3, 15), at(2024, 3, 15, 0, 0, 1)), 1);
    EXPECT_EQ(dayIntoCycle(midnight(2024, 3, 15), at(2024, 4, 14, 23)), 31);
    EXPECT_EQ(dayIntoCycle(midnight(2023, 1, 31), at(2023, 3, 1)), 30);
}

INSTANTIATE_TEST_SUITE_P(Zones, BillingCycleTest, ::testing::Values("UTC", "Europe/Berlin", "America/Santiago"),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param);
                             return name.replace('/', '_').toStdString();
                         });

} // namespace quovan
