#pragma once
// The current time and the Gregorian calendar in the device's time zone, both
// injectable so that date tests are deterministic.
#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <functional>

namespace quovan {

class Clock {
public:
    // Now, as an absolute moment (millisecond precision).
    static QDateTime now();
    // Tests: a fixed or scripted clock; an empty function restores the real one.
    static void setNowForTesting(std::function<QDateTime()> source);
    static void setFixedNowForTesting(const QDateTime& moment);
};

// Gregorian calendar in the device's time zone ("local time").
class Calendar {
public:
    static QTimeZone timeZone();
    // Tests: an IANA zone such as "Europe/Berlin"; an invalid zone restores the system one.
    static void setTimeZoneForTesting(const QTimeZone& zone);

    // The moment of that local wall-clock time. Day, month, hour... may
    // overflow and carry the calendar's way (day 31 of April is 1 May).
    // A time skipped by a daylight-saving change moves forward past the gap;
    // a repeated time takes its first occurrence.
    static QDateTime dateFromComponents(int year, int month, int day, int hour = 0, int minute = 0,
                                        int second = 0);
    // The moment of a wall-clock time in any zone, with the same rules for
    // skipped and repeated times (milliseconds kept).
    static QDateTime wallClockMoment(const QDate& date, const QTime& time, const QTimeZone& zone);
    static QDateTime toLocal(const QDateTime& moment);   // same moment, in timeZone()
    static QDate localDate(const QDateTime& moment);     // the local calendar day of a moment
    static QDateTime startOfDay(const QDateTime& moment); // local midnight of that day (or the first moment of it)
    static QDateTime startOfDay(const QDate& day);
    static QDateTime addDays(const QDateTime& moment, qint64 days);     // calendar days: same wall-clock time
    static QDateTime addMonths(const QDateTime& moment, int months);
    static qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to); // whole calendar days, may be negative
    static int weekday(const QDateTime& moment); // 1 Sunday ... 7 Saturday
};

} // namespace quovan
