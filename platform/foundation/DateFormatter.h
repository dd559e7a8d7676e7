#pragma once
// Dates as text, in the platform's date and time styles (defined here once)
// or in a fixed pattern.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace quovan {

// The platform's style codes: 0 none, 1 short, 2 medium, 3 long, 4 full.
enum class DateStyle { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

class DateFormatter {
public:
    // Styles in the device's locale (QLocale()); the zone is the calendar's
    // (Calendar::timeZone(), looked up at each call) unless one is set.
    DateFormatter() = default;
    DateFormatter(DateStyle dateStyle, DateStyle timeStyle) : dateStyle_(dateStyle), timeStyle_(timeStyle) {}

    void setDateStyle(DateStyle style) { dateStyle_ = style; }
    void setTimeStyle(DateStyle style) { timeStyle_ = style; }
    // A fixed pattern such as "yyyy-MM-dd HH:mm:ss" replaces the styles. It is
    // written with the C locale unless a locale is set: such texts go to
    // servers and must not change with the user's language.
    void setDateFormat(const QString& pattern) { pattern_ = pattern; }
    void setLocale(const QLocale& locale) { locale_ = locale; }
    void setTimeZone(const QTimeZone& zone) { zone_ = zone; }

    // "" for an invalid date.
    QString stringFromDate(const QDateTime& date) const;

    // The Qt pattern of a style (empty for None), for a locale.
    static QString datePattern(DateStyle style, const QLocale& locale);
    static QString timePattern(DateStyle style, const QLocale& locale);

private:
    DateStyle dateStyle_ = DateStyle::None;
    DateStyle timeStyle_ = DateStyle::None;
    QString pattern_;
    std::optional<QLocale> locale_;
    std::optional<QTimeZone> zone_;
};

} // namespace quovan
