#include "usage/model/BillingCycle.h"

#include "platform/foundation/Clock.h"
#include "usage/model/PlistValues.h"

#include <algorithm>

namespace quovan {

namespace {

// Day m of the month that lies `months` months from (year, month), at 00:00;
// a day beyond the month's end carries into the next month.
QDateTime monthDayDate(int year, int month, qint64 months, int day)
{
    const qint64 index = qint64(year) * 12 + (month - 1) + months;
    const qint64 y = index >= 0 ? index / 12 : -((-index + 11) / 12);
    const int m = int(index - y * 12) + 1;
    return Calendar::dateFromComponents(int(y), m, day);
}

} // namespace

int calendarDaysBetween(const QDateTime& from, const QDateTime& to)
{
    return int(Calendar::localDate(from).daysTo(Calendar::localDate(to)));
}

CycleSettings CycleSettings::fromDictionary(const QVariantMap& settings)
{
    CycleSettings s;
    s.monthDay = plistInt(settings.value(BillCycleKey::MonthDay));
    s.customDays = plistInt(settings.value(BillCycleKey::CustomDays));
    s.customAnchor = plistDate(settings.value(BillCycleKey::CustomDate));
    s.weekday = plistInt(settings.value(BillCycleKey::Weekday));
    return s;
}

CycleDates monthDayCycle(int monthDay, const QDateTime& now)
{
    // The cycle [d(k), d(k+1)) that holds now, d(k) being day m of month k;
    // with overflow d(k) can lie in the next month (31 February is 3 March),
    // so look back until d(k) is not after now.
    // d(k) grows with k; a binary search keeps a large day number cheap.
    const QDate today = Calendar::localDate(now);
    const auto d = [&](qint64 k) { return monthDayDate(today.year(), today.month(), k, monthDay); };
    qint64 lo = -(qint64(monthDay) / 28 + 3); // d(lo) <= now: months of at least 28 days
    qint64 hi = 1;                            // d(hi) > now: day m of next month at the earliest
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (d(mid) <= now ? lo : hi) = mid;
    }
    const qint64 k = lo;
    CycleDates c;
    c.start = monthDayDate(today.year(), today.month(), k, monthDay);
    c.end = monthDayDate(today.year(), today.month(), k + 1, monthDay);
    c.days = calendarDaysBetween(c.start, c.end);
    return c;
}

CycleDates customDaysCycle(int days, const QDateTime& anchor, const QDateTime& now)
{
    // The first window of days x 86,400 s from the anchor whose end has not
    // passed; an anchor in the future gives the window that starts there.
    const qint64 length = qint64(days) * 86400 * 1000;
    const qint64 elapsed = anchor.msecsTo(now);
    const qint64 k = elapsed > length ? (elapsed - 1) / length : 0;
    CycleDates c;
    c.start = anchor.addMSecs(k * length);
    c.end = c.start.addMSecs(length);
    // The windows are exact multiples of a day, so the count stays whole even
    // when a daylight-saving change moves the local wall-clock time.
    c.days = days;
    return c;
}

CycleDates weekdayCycle(int weekday, const QDateTime& now)
{
    const QDate today = Calendar::localDate(now);
    const int t = Calendar::weekday(Calendar::startOfDay(today));
    const int d = t < weekday ? weekday - t : weekday - t + 7;
    const QDate endDay = today.addDays(d);
    CycleDates c;
    c.end = Calendar::startOfDay(endDay);
    c.start = Calendar::startOfDay(endDay.addDays(-7));
    c.days = 7;
    return c;
}

std::optional<CycleDates> billingCycleDates(const CycleSettings& s, const QDateTime& now)
{
    if (s.monthDay && *s.monthDay >= 1)
        return monthDayCycle(*s.monthDay, now);
    if (s.customDays && *s.customDays >= 1)
        return customDaysCycle(*s.customDays, s.customAnchor.value_or(now), now);
    if (s.weekday && *s.weekday >= 1 && *s.weekday <= 7)
        return weekdayCycle(*s.weekday, now);
    return std::nullopt;
}

int dayIntoCycle(const QDateTime& start, const QDateTime& now, int days)
{
    // Custom windows step in exact 86,400-second days, so past a clock change
    // they start an hour off midnight (23:00 the evening before, or 01:00):
    // such a start belongs to the day nearest it, and its spare hour is
    // neither a day 0 nor a day past the cycle's length.
    const QDate first = Calendar::localDate(start.addSecs(12 * 3600));
    int day = int(first.daysTo(Calendar::localDate(now))) + 1;
    if (now >= start)
        day = std::max(day, 1);
    if (days >= 1)
        day = std::min(day, days);
    return day;
}

QDateTime cycleFirstDay(int day, const QDateTime& now)
{
    return Calendar::startOfDay(Calendar::localDate(now).addDays(-(qint64(day) - 1)));
}

} // namespace quovan
