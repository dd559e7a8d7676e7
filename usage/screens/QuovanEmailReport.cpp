/*
 * Builds the usage report as HTML strings. One function turns an interface model into nine display
 * texts and fills the details template with them; the other runs it for the cellular and the WiFi
 * interface and sets both blocks, with the current date and time, into the outer template. A
 * template that cannot be loaded or filled gives nullopt, which passes up so that no partial
 * report leaves here. Texts are escaped once, just before they enter a template.
 */
#include "usage/screens/QuovanEmailReport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TextFormat.h"
#include "platform/services/Resources.h"
#include "platform/services/Strings.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/QuovanIfaModel.h"

namespace quovan {

namespace {

QString formatted(const QDateTime& moment, DateStyle dateStyle, DateStyle timeStyle, const QLocale& locale)
{
    DateFormatter formatter(dateStyle, timeStyle);
    formatter.setLocale(locale);
    return formatter.stringFromDate(moment);
}

QString shortDate(const QDateTime& moment, const QLocale& locale)
{
    return formatted(moment, DateStyle::Short, DateStyle::None, locale);
}

QString localized(const char* english) { return localizedString(QString::fromUtf8(english)); }

} // namespace

std::optional<QString> emailDetailsHtml(QuovanIfaModel& ifa, int displayUnits, const QLocale& locale)
{
    const auto tmpl = Resources::stringWithContentsOfResource(QStringLiteral("QuovanEmailResults"), QStringLiteral("html"));
    if (!tmpl)
        return std::nullopt;
    const VazStringValue units(displayUnits);
    const ByteCount total = ifa.totalBytesForCycle();

    // The order of the entries is the order of the template's placeholders: title, days, dates,
    // total, in, out, plan, adjustment, projection. Each branch below must append exactly one
    // entry, even an empty one, or the later values move into the wrong places.
    QStringList v;
    v << localized(ifa.ifaType() == 2 ? "WiFi Usage Details" : "Cellular Usage Details");
    v << formatText(QStringLiteral("%@ of %d days"),
                    {VazStringValue::stringDaySuffix(ifa.billingDayIntoCycle()), ifa.billingNumberOfDaysInCycle()})
             .value_or(QString());
    // The end date is exclusive: a cycle from 1 March to 1 April prints as 1 to 31 March. If
    // either date is invalid, an empty text keeps the slot.
    const QDateTime start = ifa.billingCycleStartDate();
    const QDateTime end = ifa.billingCycleEndDate();
    // The last day is the calendar day before the end: a day of a
    // daylight-saving change is not 86,400 s long.
    v << (start.isValid() && end.isValid()
              ? shortDate(start, locale) + QStringLiteral(" - ") + shortDate(Calendar::addDays(end, -1), locale)
              : QString());
    v << units.stringValueWithUnits(total);
    v << units.stringValueWithUnits(ifa.inBytesForCycle());
    v << units.stringValueWithUnits(ifa.outBytesForCycle());

    const std::optional<ByteCount> quota = ifa.quotaForCycle();
    // A missing quota and a quota of 0 both mean unlimited, which also keeps the two divisions
    // below from dividing by zero.
    const bool hasQuota = quota && *quota != 0;
    if (hasQuota) {
        const double share = double(float(total)) / double(float(*quota)) * 100.0;
        v << formatText(localized("%.02f%% of %@ Total Plan"), {share, units.stringValueWithUnits(*quota)})
                 .value_or(localized("%.02f%% of %@ Total Plan"));
    } else {
        v << localized("Unlimited Data Plan");
    }
    const std::optional<ByteCount> adjustment = ifa.adjustmentForCycle();
    v << (adjustment ? units.stringValueWithUnits(*adjustment) : localized("None"));

    // A projection of 0 stands for no projection yet, not for zero usage.
    const ByteCount projected = ifa.projectedBytesForCycle();
    if (projected == 0) {
        v << localized("Not Enough Data");
    } else if (hasQuota) {
        // The share is not capped: 3 GB projected on a 2 GB quota prints 150.00%.
        const double share = double(float(projected)) / double(float(*quota)) * 100.0;
        v << formatText(QStringLiteral("%@ (%.02f%%)"), {units.stringValueWithUnits(projected), share}).value_or(QString());
    } else {
        v << formatText(localized("%@ of Unlimited Data"), {units.stringValueWithUnits(projected)}).value_or(QString());
    }

    // Escaping waits until the list is complete, so no entry may carry markup or be escaped
    // already.
    for (QString& s : v)
        s = htmlEscaped(s);
    return fillFormat(*tmpl, v);
}

std::optional<QString> emailResultsHtml(QuovanIfaModel& cell, QuovanIfaModel& wifi, int displayUnits,
                                        const QLocale& locale)
{
    const auto tmpl = Resources::stringWithContentsOfResource(QStringLiteral("QuovanEmail"), QStringLiteral("html"));
    if (!tmpl)
        return std::nullopt;
    const auto cellHtml = emailDetailsHtml(cell, displayUnits, locale);
    const auto wifiHtml = emailDetailsHtml(wifi, displayUnits, locale);
    if (!cellHtml || !wifiHtml)
        return std::nullopt;
    // The clock is read once, so the date and the time describe the same moment.
    const QDateTime now = Clock::now();
    const QString when = shortDate(now, locale) + QLatin1Char(' ') + formatted(now, DateStyle::None, DateStyle::Short, locale);
    // The blocks are our own HTML; only the date is escaped.
    return fillFormat(*tmpl, {htmlEscaped(when), *cellHtml, *wifiHtml});
}

} // namespace quovan
