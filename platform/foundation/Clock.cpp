#include "platform/foundation/Clock.h"

#include <limits>
#include <mutex>
#include <optional>

namespace quovan {

namespace {

std::mutex g_mutex;
std::function<QDateTime()> g_nowSource;
std::optional<QTimeZone> g_zone;       // injected by tests
std::optional<QTimeZone> g_systemZone; // looked up once: the lookup reads files

constexpr qint64 kSecondsPerDay = 86400;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int offsetAt(const QTimeZone& zone, qint64 utcSeconds)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc()));
}

// Wall-clock seconds (local time counted as if it were UTC) to the moment in
// zone. A time repeated by a change takes its first occurrence; a time skipped
// by one keeps the offset from before the change, which lands as far past the
// gap as it lay inside it.
QDateTime momentFromWallSeconds(const QTimeZone& zone, qint64 wall)
{
    const int before = offsetAt(zone, wall - kSecondsPerDay);
    const int candidates[] = {before, offsetAt(zone, wall - offsetAt(zone, wall)),
                              offsetAt(zone, wall + kSecondsPerDay)};
    std::optional<qint64> best;
    for (int offset : candidates) {
        const qint64 utc = wall - offset;
        if (offsetAt(zone, utc) == offset && (!best || utc < *best))
            best = utc;
    }
    const qint64 utc = best ? *best : wall - before;
    return QDateTime::fromSecsSinceEpoch(utc, zone);
}

qint64 wallSeconds(const QDate& date, qint64 secondsOfDay)
{
    static const QDate epoch(1970, 1, 1);
    return epoch.daysTo(date) * kSecondsPerDay + secondsOfDay;
}

} // namespace

QDateTime Clock::now()
{
    std::function<QDateTime()> source;
    {
        std::lock_guard lock(g_mutex);
        source = g_nowSource;
    }
    return source ? source() : QDateTime::currentDateTimeUtc();
}

void Clock::setNowForTesting(std::function<QDateTime()> source)
{
    std::lock_guard lock(g_mutex);
    g_nowSource = std::move(source);
}

void Clock::setFixedNowForTesting(const QDateTime& moment)
{
    setNowForTesting([moment] { return moment; });
}

QTimeZone Calendar::timeZone()
{
    std::lock_guard lock(g_mutex);
    if (g_zone)
        return *g_zone;
    if (!g_systemZone) {
        QTimeZone system = QTimeZone::systemTimeZone();
        g_systemZone = system.isValid() ? system : QTimeZone::utc();
    }
    return *g_systemZone;
}

void Calendar::setTimeZoneForTesting(const QTimeZone& zone)
{
    std::lock_guard lock(g_mutex);
    if (zone.isValid())
        g_zone = zone;
    else
        g_zone.reset();
}

QDateTime Calendar::dateFromComponents(int year, int month, int day, int hour, int minute, int second)
{
    // Carry months into years, then days and seconds onto the first of the month.
    const qint64 months = qint64(year) * 12 + (month - 1);
    const qint64 y = floorDiv(months, 12);
    const int m = int(months - y * 12) + 1;
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const qint64 dayCarry = floorDiv(seconds, kSecondsPerDay);
    if (y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max())
        return QDateTime();
    const QDate date = QDate(int(y), m, 1).addDays(qint64(day) - 1 + dayCarry);
    if (!date.isValid())
        return QDateTime();
    return momentFromWallSeconds(timeZone(), wallSeconds(date, seconds - dayCarry * kSecondsPerDay));
}

QDateTime Calendar::wallClockMoment(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    const int ms = time.msecsSinceStartOfDay();
    return momentFromWallSeconds(zone, wallSeconds(date, ms / 1000)).addMSecs(ms % 1000);
}

QDateTime Calendar::toLocal(const QDateTime& moment)
{
    return moment.toTimeZone(timeZone());
}

QDate Calendar::localDate(const QDateTime& moment)
{
    return toLocal(moment).date();
}

QDateTime Calendar::startOfDay(const QDateTime& moment)
{
    return startOfDay(localDate(moment));
}

QDateTime Calendar::startOfDay(const QDate& day)
{
    return momentFromWallSeconds(timeZone(), wallSeconds(day, 0));
}

QDateTime Calendar::addDays(const QDateTime& moment, qint64 days)
{
    const QDateTime local = toLocal(moment);
    return wallClockMoment(local.date().addDays(days), local.time(), local.timeZone());
}

QDateTime Calendar::addMonths(const QDateTime& moment, int months)
{
    // QDate clamps to the month's last day (31 January + 1 month = 28/29 February).
    const QDateTime local = toLocal(moment);
    return wallClockMoment(local.date().addMonths(months), local.time(), local.timeZone());
}

qint64 Calendar::wholeDaysBetween(const QDateTime& from, const QDateTime& to)
{
    qint64 days = localDate(from).daysTo(localDate(to));
    // Count a day only once its wall-clock time has come round again.
    if (days > 0 && addDays(from, days) > to)
        --days;
    else if (days < 0 && addDays(from, days) < to)
        ++days;
    return days;
}

int Calendar::weekday(const QDateTime& moment)
{
    return localDate(moment).dayOfWeek() % 7 + 1;
}

} // namespace quovan
