// The interface model's day of the cycle and days in the cycle, counted in
// calendar days of the local zone: cycles over both daylight-saving changes,
// "now" in the first, a middle and the last hour of the day.
#include "platform/foundation/Clock.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/BillingCycle.h"
#include "usage/model/QuovanIfaModel.h"

#include <gtest/gtest.h>

namespace quovan {

namespace {

enum Mode { MonthDay, Weekday, Custom };

struct Case {
    const char* what;
    Mode mode;
    int value;      // month day, weekday or days in the custom cycle
    QDate setOn;    // the custom cycle is entered on this day...
    int dayEntered; // ...as this day of the cycle, the way the editor does
    QDate checkOn;
    int day;
    int days;
};

// 2026: Berlin springs forward on 29 March and falls back on 25 October;
// Santiago falls back at the end of 4 April and skips the midnight of 6 September.
const Case kCases[] = {
    {"month day over the European spring change", MonthDay, 20, {}, 0, {2026, 3, 30}, 11, 31},
    {"month day over the European autumn change", MonthDay, 20, {}, 0, {2026, 10, 26}, 7, 31},
    {"month day on the day after Chile's autumn change", MonthDay, 1, {}, 0, {2026, 4, 5}, 5, 30},
    {"month day on the long day of Chile's autumn change", MonthDay, 1, {}, 0, {2026, 4, 4}, 4, 30},
    {"month day starting on Chile's skipped midnight", MonthDay, 6, {}, 0, {2026, 9, 6}, 1, 30},
    {"second day of a cycle that began without a midnight", MonthDay, 6, {}, 0, {2026, 9, 7}, 2, 30},
    {"weekday cycle that began without a midnight", Weekday, 1, {}, 0, {2026, 9, 7}, 2, 7},
    {"custom cycle entered before the spring change", Custom, 10, {2026, 3, 25}, 1, {2026, 4, 2}, 9, 10},
    {"custom cycle entered after the spring change", Custom, 10, {2026, 3, 30}, 3, {2026, 4, 2}, 6, 10},
    {"second window of a custom cycle after the spring change", Custom, 5, {2026, 3, 25}, 1, {2026, 3, 31}, 2, 5},
    {"custom cycle over the autumn change", Custom, 10, {2026, 10, 20}, 1, {2026, 10, 26}, 7, 10},
    {"custom cycle entered over Chile's skipped midnight", Custom, 10, {2026, 9, 8}, 4, {2026, 9, 8}, 4, 10},
};

class CycleDayCountTest : public ::testing::TestWithParam<const char*> {
protected:
    UsageBench bench;

    void SetUp() override
    {
        const QTimeZone zone(GetParam());
        ASSERT_TRUE(zone.isValid()) << GetParam();
        Calendar::setTimeZoneForTesting(zone);
    }

    // The first half hour, noon and the last half hour of a local day.
    static std::vector<QDateTime> hoursOf(const QDate& day)
    {
        return {Calendar::startOfDay(day).addSecs(1800), Calendar::dateFromComponents(day.year(), day.month(), day.day(), 12),
                Calendar::startOfDay(day.addDays(1)).addSecs(-1800)};
    }
};

} // namespace

TEST_P(CycleDayCountTest, CalendarDaysInTheLocalZone)
{
    if (QByteArray(GetParam()) == "America/Santiago") { // the fixture really skips that midnight
        ASSERT_EQ(Calendar::toLocal(Calendar::startOfDay(QDate(2026, 9, 6))).time(), QTime(1, 0));
    }
    for (const Case& c : kCases) {
        QuovanIfaModel cell(InterfaceCellular, bench.now().addSecs(-86400));
        if (c.mode == Custom) {
            bench.setNow(Calendar::dateFromComponents(c.setOn.year(), c.setOn.month(), c.setOn.day(), 15));
            cell.setDaysForCycle(c.value);
            cell.updateCycleDates(cycleFirstDay(c.dayEntered, bench.now()));
            EXPECT_EQ(cell.billingDayIntoCycle(), c.dayEntered) << c.what;
        } else if (c.mode == Weekday) {
            cell.setWeekdayForCycle(c.value);
        } else {
            cell.setMonthDayForCycle(c.value);
        }
        for (const QDateTime& now : hoursOf(c.checkOn)) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QString::fromLatin1(c.what), Calendar::toLocal(now).toString(Qt::ISODate)).toStdString());
            bench.setNow(now);
            cell.calcBillingCycleDates();
            ASSERT_TRUE(cell.billingCycleStartDate().isValid());
            EXPECT_LE(cell.billingCycleStartDate(), now);
            EXPECT_LT(now, cell.billingCycleEndDate());
            EXPECT_EQ(cell.billingDayIntoCycle(), c.day);
            EXPECT_EQ(cell.billingNumberOfDaysInCycle(), c.days);
        }
    }
}

TEST_P(CycleDayCountTest, FirstDayOfTheCycleIsADayStartBack)
{
    // Entering "day d" and reading the day back agree at any hour, also when
    // the days in between are 23 or 25 hours long.
    for (const QDate day : {QDate(2026, 3, 30), QDate(2026, 10, 26), QDate(2026, 9, 6), QDate(2026, 4, 5)}) {
        for (const QDateTime& now : hoursOf(day)) {
            for (int d : {1, 2, 3, 30}) {
                const QDateTime first = cycleFirstDay(d, now);
                EXPECT_EQ(first, Calendar::startOfDay(day.addDays(1 - d))) << d;
                EXPECT_EQ(dayIntoCycle(first, now), d) << d << " at " << now.toString(Qt::ISODate).toStdString();
            }
        }
    }
}

TEST(CycleDayCount, CustomWindowsAnHourOffMidnightCountFromTheDayTheyBegin)
{
    // Windows of exact 86,400-second days: past the autumn change they begin
    // at 23:00 the evening before, past the spring change at 01:00.
    UsageBench bench;
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin"));
    const auto at = [](int month, int day, int hour, int minute = 0) {
        return Calendar::dateFromComponents(2026, month, day, hour, minute);
    };
    const struct {
        const char* what;
        QDateTime entered, now;
        QDateTime start; // the window now lies in
        int day;
    } cases[] = {
        {"autumn: the window's first hour, the evening before", at(10, 20, 15), at(10, 29, 23, 30), at(10, 29, 23), 1},
        {"autumn: the first whole day", at(10, 20, 15), at(10, 30, 12), at(10, 29, 23), 1},
        {"autumn: the last day", at(10, 20, 15), at(11, 8, 12), at(10, 29, 23), 10},
        {"spring: the first window's extra hour", at(3, 20, 15), at(3, 30, 0, 30), at(3, 20, 0), 10},
        {"spring: the next window's first day", at(3, 20, 15), at(3, 30, 12), at(3, 30, 1), 1},
        {"spring: the next window's last hour", at(3, 20, 15), at(4, 9, 0, 30), at(3, 30, 1), 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QuovanIfaModel cell(InterfaceCellular, c.entered.addSecs(-86400));
        bench.setNow(c.entered);
        cell.setDaysForCycle(10);
        cell.updateCycleDates(cycleFirstDay(1, c.entered));
        bench.setNow(c.now);
        cell.calcBillingCycleDates();
        EXPECT_EQ(cell.billingCycleStartDate(), c.start) << "the windows stay exact multiples of a day";
        EXPECT_EQ(cell.billingDayIntoCycle(), c.day);
        EXPECT_EQ(cell.billingNumberOfDaysInCycle(), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, CycleDayCountTest, ::testing::Values("UTC", "Europe/Berlin", "America/Santiago"),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param);
                             return name.replace('/', '_').toStdString();
                         });

} // namespace quovan
