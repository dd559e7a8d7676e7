#include "toolkit/ui/VazStringValue.h"

#include "platform/services/Strings.h"

namespace quovan {

namespace {

// The fraction is (low bits × 100) >> shift, so it always has two digits:
// 1,048,575 bytes print 0.99 MB, never 0.100.
QString decimal(ByteCount v, int shift)
{
    const ByteCount mask = (ByteCount(1) << shift) - 1;
    const ByteCount whole = v >> shift;
    const ByteCount hundredths = ((v & mask) * 100) >> shift;
    return QStringLiteral("%1.%2").arg(whole).arg(hundredths, 2, 10, QLatin1Char('0'));
}

int shiftFor(int units)
{
    switch (units) {
    case DisplayUnitsGigabytes: return 30;
    case DisplayUnitsMegabytes: return 20;
    default: return 10;
    }
}

QString suffixFor(int units)
{
    switch (units) {
    case DisplayUnitsGigabytes: return QStringLiteral("GB");
    case DisplayUnitsMegabytes: return QStringLiteral("MB");
    default: return QStringLiteral("KB");
    }
}

QString unknownText() { return localizedString(QStringLiteral("Unknown")); }

} // namespace

QString VazStringValue::stringMbVal(ByteCount v) { return decimal(v, 20); }
QString VazStringValue::stringKbVal(ByteCount v) { return decimal(v, 10); }
QString VazStringValue::stringGbVal(ByteCount v) { return decimal(v, 30); }
QString VazStringValue::stringMbIntVal(ByteCount v) { return QString::number(v >> 20); }
QString VazStringValue::stringKbIntVal(ByteCount v) { return QString::number(v >> 10); }
QString VazStringValue::stringGbIntVal(ByteCount v) { return QString::number(v >> 30); }

QString VazStringValue::stringValue(ByteCount v, int units)
{
    return v == UnknownByteCount ? unknownText() : decimal(v, shiftFor(units));
}

QString VazStringValue::stringValueWithUnits(ByteCount v, int units)
{
    return v == UnknownByteCount ? unknownText() : decimal(v, shiftFor(units)) + ' ' + suffixFor(units);
}

QString VazStringValue::stringIntValue(ByteCount v, int units)
{
    return v == UnknownByteCount ? unknownText() : QString::number(v >> shiftFor(units));
}

QString VazStringValue::stringIntValueWithUnits(ByteCount v, int units)
{
    return v == UnknownByteCount ? unknownText() : QString::number(v >> shiftFor(units)) + ' ' + suffixFor(units);
}

QString VazStringValue::stringDaySuffix(int day)
{
    const char* suffix = "th";
    switch (day) {
    case 1: case 21: case 31: suffix = "st"; break;
    case 2: case 22: suffix = "nd"; break;
    case 3: case 23: suffix = "rd"; break;
    default: break;
    }
    return QString::number(day) + QLatin1String(suffix);
}

} // namespace quovan
