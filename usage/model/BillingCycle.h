#pragma once
// The billing cycle of one interface: the keys of its settings dictionary and
// the computation of the cycle that holds a given moment, in the calendar's
// time zone (platform/foundation/Clock.h).
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quovan {

struct BillCycleKey {
    static inline const QString Version = QStringLiteral("Version");
    static inline const QString Date = QStringLiteral("Date");
    static inline const QString MonthDay = QStringLiteral("BillCycle Month Day");
    static inline const QString CustomDays = QStringLiteral("BillCycle Custom Days");
    static inline const QString Weekday = QStringLiteral("BilCycle Weekday"); // spelled so in stored settings
    static inline const QString CustomDate = QStringLiteral("BillCycle Custom Date");
    static inline const QString Quota = QStringLiteral("BillCycle Quota");
    static inline const QString Adjustment = QStringLiteral("BillCycle Adjustment");
    static inline const QString ResetAlert = QStringLiteral("BillCycle Reset Alert");
    static inline const QString ResetDate = QStringLiteral("BillCycle Reset Date");
    // "BillCycle Notify Alert 50", "... 80", "... 100".
    static QString notifyAlert(int percent) { return QStringLiteral("BillCycle Notify Alert %1").arg(percent); }
};

// The cycle-mode fields of a settings dictionary, each read type-checked.
struct CycleSettings {
    std::optional<int> monthDay;
    std::optional<int> customDays;
    std::optional<QDateTime> customAnchor;
    std::optional<int> weekday;

    static CycleSettings fromDictionary(const QVariantMap& settings);
};

struct CycleDates {
    QDateTime start;
    QDateTime end;
    int days = 0; // whole days from start to end
};

// The cycle that holds now: a usable month day first, then custom days, then
// a weekday; nullopt when no mode is usable.
std::optional<CycleDates> billingCycleDates(const CycleSettings& settings, const QDateTime& now);

// The three modes on their own (each assumes a usable value).
CycleDates monthDayCycle(int monthDay, const QDateTime& now);
CycleDates customDaysCycle(int days, const QDateTime& anchor, const QDateTime& now);
CycleDates weekdayCycle(int weekday, const QDateTime& now);

// Calendar days from the local day of `from` to that of `to` (may be
// negative). Days are counted by date, never in 86,400-second steps: a day
// around a daylight-saving change is 23 or 25 hours long, and a day whose
// midnight is skipped starts at 01:00.
int calendarDaysBetween(const QDateTime& from, const QDateTime& to);

// Day number of now within a cycle that starts at start (the first day is 1),
// at most days when given.
int dayIntoCycle(const QDateTime& start, const QDateTime& now, int days = 0);

// The start of the local day that makes now day `day` of its cycle: the
// inverse of dayIntoCycle for a cycle that starts at a day's start.
QDateTime cycleFirstDay(int day, const QDateTime& now);

} // namespace quovan
