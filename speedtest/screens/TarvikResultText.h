#pragma once
// The texts the result screens and the shared e-mail make of a result
// record's values. A value that is absent, of the wrong type or not a finite
// number gives an empty text: never "(null)", "nan" or a wrapped byte count.
#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace quovan {

enum class DateStyle;

class TarvikResultText {
public:
    // Bytes per second as "%.2f Mbps" (rate x 8 in single precision, then / 1,000,000).
    static QString mbps(const QVariantMap& record, const QString& key);
    // "%.0f ms" of "ping".
    static QString ping(const QVariantMap& record);
    // "%.1f sec".
    static QString seconds(const QVariantMap& record, const QString& key);
    // A byte count as megabytes with two truncated decimals ("12.34 MB").
    static QString megabytes(const QVariantMap& record, const QString& key);
    // "city, country"; with one of them absent just the other.
    static QString place(const QVariantMap& record, const QString& cityKey, const QString& countryKey);
    // A text value as it stands.
    static QString text(const QVariantMap& record, const QString& key);
    // "test_date" in the device's locale and the given styles.
    static QString testDate(const QVariantMap& record, DateStyle dateStyle, DateStyle timeStyle);
    // The value rounded to single precision (out of line: g++ 12 at -O2 drops
    // the rounding of a pair of doubles built into one struct).
    static double singlePrecision(double value);
    // "%.Nf" in the C locale; empty when not finite.
    static QString fixed(double value, int decimals);
};

} // namespace quovan
