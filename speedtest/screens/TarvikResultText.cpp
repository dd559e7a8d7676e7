/*
 * Formats single values of a result record as display text. The methods read a value through
 * SpeedTestResult, which yields an optional, and return an empty string when there is none.
 * Numbers with a unit go through fixed, and the unit is added only to a non-empty result, so a
 * bare " ms" or " sec" never appears.
 */
#include "speedtest/screens/TarvikResultText.h"

#include "platform/foundation/DateFormatter.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "toolkit/ui/VazStringValue.h"

#include <cmath>

namespace quovan {

double TarvikResultText::singlePrecision(double value)
{
    return double(float(value));
}

QString TarvikResultText::fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    return QString::number(value, 'f', decimals);
}

QString TarvikResultText::mbps(const QVariantMap& record, const QString& key)
{
    const auto rate = SpeedTestResult::number(record, key);
    if (!rate)
        return QString();
    // The cast to float does the rounding; 1,250,000 bytes per second gives 10,000,000 bits and
    // "10.00 Mbps". If the product overflows to infinity, fixed returns an empty text.
    const QString n = fixed(double(float(*rate) * 8.0f) / 1000000.0, 2);
    return n.isEmpty() ? n : n + QStringLiteral(" Mbps");
}

QString TarvikResultText::ping(const QVariantMap& record)
{
    const auto ms = SpeedTestResult::number(record, SpeedTestResult::kPing);
    const QString n = ms ? fixed(*ms, 0) : QString();
    return n.isEmpty() ? n : n + QStringLiteral(" ms");
}

QString TarvikResultText::seconds(const QVariantMap& record, const QString& key)
{
    const auto s = SpeedTestResult::number(record, key);
    const QString n = s ? fixed(*s, 1) : QString();
    return n.isEmpty() ? n : n + QStringLiteral(" sec");
}

QString TarvikResultText::megabytes(const QVariantMap& record, const QString& key)
{
    const auto bytes = SpeedTestResult::integer(record, key);
    // The sign is checked before the conversion to ByteCount; a count of 0 is a real value and is
    // still formatted.
    if (!bytes || *bytes < 0)
        return QString();
    return VazStringValue::stringValueWithUnits(ByteCount(*bytes), DisplayUnitsMegabytes);
}

QString TarvikResultText::place(const QVariantMap& record, const QString& cityKey, const QString& countryKey)
{
    const QString city = text(record, cityKey), country = text(record, countryKey);
    if (city.isEmpty() || country.isEmpty())
        return city + country;
    return city + QStringLiteral(", ") + country;
}

QString TarvikResultText::text(const QVariantMap& record, const QString& key)
{
    return SpeedTestResult::string(record, key).value_or(QString());
}

QString TarvikResultText::testDate(const QVariantMap& record, DateStyle dateStyle, DateStyle timeStyle)
{
    const auto date = SpeedTestResult::date(record, SpeedTestResult::kTestDate);
    if (!date)
        return QString();
    return DateFormatter(dateStyle, timeStyle).stringFromDate(*date);
}

} // namespace quovan
