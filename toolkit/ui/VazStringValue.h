#pragma once
// Byte counts as the short texts the screens, the report and the speed test show.
#include "toolkit/net/ByteCount.h"

#include <QString>

namespace quovan {

// The integer setting "Display Units".
enum DisplayUnits : int { DisplayUnitsMegabytes = 0, DisplayUnitsKilobytes = 1, DisplayUnitsGigabytes = 2 };

class VazStringValue {
public:
    explicit VazStringValue(int units = DisplayUnitsMegabytes) : units_(units) {}
    static VazStringValue initWithUnits(int units) { return VazStringValue(units); }
    int units() const { return units_; }

    // Two truncated decimals, no unit; all bits set prints as a number.
    static QString stringMbVal(ByteCount v);
    static QString stringKbVal(ByteCount v);
    static QString stringGbVal(ByteCount v);
    // Whole units, truncated.
    static QString stringMbIntVal(ByteCount v);
    static QString stringKbIntVal(ByteCount v);
    static QString stringGbIntVal(ByteCount v);

    // By unit code (2 GB, 0 MB, anything else KB); UnknownByteCount gives "Unknown".
    static QString stringValue(ByteCount v, int units);
    static QString stringValueWithUnits(ByteCount v, int units);
    static QString stringIntValue(ByteCount v, int units);
    static QString stringIntValueWithUnits(ByteCount v, int units);

    QString stringValue(ByteCount v) const { return stringValue(v, units_); }
    QString stringValueWithUnits(ByteCount v) const { return stringValueWithUnits(v, units_); }
    QString stringIntValue(ByteCount v) const { return stringIntValue(v, units_); }
    QString stringIntValueWithUnits(ByteCount v) const { return stringIntValueWithUnits(v, units_); }

    // 1st, 2nd, 3rd, 4th ... 11th, 21st, 32th.
    static QString stringDaySuffix(int day);

private:
    int units_;
};

} // namespace quovan
