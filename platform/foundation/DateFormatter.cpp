#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Clock.h"

#include <QRegularExpression>

namespace quovan {

QString DateFormatter::datePattern(DateStyle style, const QLocale& locale)
{
    switch (style) {
    case DateStyle::None: return QString();
    case DateStyle::Short: return locale.dateFormat(QLocale::ShortFormat);
    case DateStyle::Full: return locale.dateFormat(QLocale::LongFormat);
    case DateStyle::Medium:
    case DateStyle::Long: {
        // The long form without the weekday; medium also abbreviates the month.
        static const QRegularExpression weekday(QStringLiteral("[\\s,\u060C]*dddd[\\s,\u060C]*"));
        QString p = locale.dateFormat(QLocale::LongFormat);
        const auto m = weekday.match(p);
        if (m.hasMatch())
            p.replace(m.capturedStart(), m.capturedLength(),
                      m.capturedStart() == 0 || m.capturedEnd() == p.size() ? QString() : QStringLiteral(" "));
        if (style == DateStyle::Medium)
            p.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
        return p.trimmed();
    }
    }
    return QString();
}

QString DateFormatter::timePattern(DateStyle style, const QLocale& locale)
{
    switch (style) {
    case DateStyle::None: return QString();
    case DateStyle::Short: return locale.timeFormat(QLocale::ShortFormat);
    case DateStyle::Medium: {
        // Seconds, without the zone.
        static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
        return locale.timeFormat(QLocale::LongFormat).replace(zone, QStringLiteral(" ")).trimmed();
    }
    case DateStyle::Long:
    case DateStyle::Full: return locale.timeFormat(QLocale::LongFormat);
    }
    return QString();
}

QString DateFormatter::stringFromDate(const QDateTime& date) const
{
    if (!date.isValid())
        return QString();
    const QDateTime local = date.toTimeZone(zone_ ? *zone_ : Calendar::timeZone());
    if (!pattern_.isEmpty())
        return (locale_ ? *locale_ : QLocale::c()).toString(local, pattern_);
    const QLocale locale = locale_ ? *locale_ : QLocale(); // the system one unless the program set another
    const QString d = datePattern(dateStyle_, locale);
    const QString t = timePattern(timeStyle_, locale);
    if (d.isEmpty() && t.isEmpty())
        return QString();
    if (t.isEmpty())
        return locale.toString(local, d);
    if (d.isEmpty())
        return locale.toString(local, t);
    return locale.toString(local, d) + QStringLiteral(", ") + locale.toString(local, t);
}

} // namespace quovan
