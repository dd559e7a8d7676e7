#pragma once
// What the editors' typed numbers mean: the quota's whole megabytes, the
// adjustment's decimal megabytes and the custom cycle's day counts. Pure
// functions, so the tables of typed text can be checked without screens.
#include "toolkit/net/ByteCount.h"
#include <QLocale>
#include <QString>
#include <optional>

namespace quovan {

class QuovanEntryText {
public:
    static constexpr ByteCount bytesPerMegabyte = 1048576;
    // Amounts above this many megabytes are set to it.
    static constexpr double adjustmentLimitMegabytes = 1000000;

    // The quota field: its leading integer (blanks, an optional sign, ASCII
    // digits; the first other character ends it) in megabytes. 0 counts only
    // when the text is exactly "0". Refused (nullopt): no number, a negative
    // one, one that overflows, or one whose bytes do not fit a signed 64-bit count.
    static std::optional<ByteCount> quotaBytes(const QString& text);

    // The adjustment field: its leading plain decimal number (blanks, an
    // optional sign, digits with at most one "." or the locale's decimal
    // separator; no exponent, hex, inf or nan), in single precision; text with
    // no number reads as 0. nullopt for an empty text (nothing to store).
    static std::optional<float> adjustmentMegabytes(const QString& text, const QLocale& locale = QLocale());
    // The byte count an adjustment amount stands for: negative gives 0, the
    // limit applies before the conversion.
    static ByteCount adjustmentTargetBytes(float megabytes);

    // A custom cycle number as the locale's decimal number formatter reads it
    // (no number reads as 0), cut to a whole number; nullopt when it is not
    // finite or outside [low, high].
    static std::optional<int> cycleNumber(const QString& text, int low, int high, const QLocale& locale = QLocale());
};

} // namespace quovan
