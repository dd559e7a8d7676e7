/*
 * Reads numbers from typed text without keeping any state. Quota and adjustment are scanned
 * character by character and stop at the first one that does not fit, while cycle numbers go
 * through the locale's own parser. An adjustment takes two steps, first to megabytes and then,
 * clamped, to bytes.
 */
#include "usage/screens/QuovanEntryText.h"
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quovan {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

std::optional<ByteCount> QuovanEntryText::quotaBytes(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // This comes to 8796093022207, the largest megabyte count whose bytes still fit a signed
    // 64-bit number, so the final multiplication cannot overflow.
    constexpr ByteCount maxMegabytes = ByteCount(std::numeric_limits<qint64>::max()) / bytesPerMegabyte;
    ByteCount mb = 0;
    bool digits = false;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        digits = true;
        const ByteCount d = ByteCount(text[i].unicode() - u'0');
        // The test comes before the multiplication. At mb = 879609302220 a further 7 just reaches
        // the limit and passes, while an 8 is refused.
        if (mb > (maxMegabytes - d) / 10)
            return std::nullopt; // too big for a byte count
        mb = mb * 10 + d;
    }
    // No digits and a zero value both end here, so "00", "-0" and "0 MB" are refused, whereas "12
    // MB" goes on and gives 12582912 bytes.
    if (mb == 0)
        return text == QLatin1String("0") ? std::optional<ByteCount>(0) : std::nullopt;
    if (!digits || negative)
        return std::nullopt;
    return mb * bytesPerMegabyte;
}

std::optional<float> QuovanEntryText::adjustmentMegabytes(const QString& text, const QLocale& locale)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString separator = locale.decimalPoint();
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    // The number is rebuilt with "." whichever separator was typed: where the locale uses a comma,
    // "-1,5 MB" becomes "-1.5". A second separator ends the number, so "1.2.3" reads as 1.2.
    QByteArray plain;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        plain += char(text[i++].unicode());
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            digits = true;
            plain += char(c.unicode());
        } else if (!point && (c == u'.' || (separator.size() == 1 && c == separator[0]))) {
            point = true;
            plain += '.';
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0f;
    return std::strtof(plain.constData(), nullptr);
}

ByteCount QuovanEntryText::adjustmentTargetBytes(float megabytes)
{
    // Written as a negated comparison so that NaN gives 0 too.
    if (!(megabytes > 0))
        return 0;
    const float mb = megabytes > float(adjustmentLimitMegabytes) ? float(adjustmentLimitMegabytes) : megabytes;
    return ByteCount(mb * float(bytesPerMegabyte));
}

std::optional<int> QuovanEntryText::cycleNumber(const QString& text, int low, int high, const QLocale& locale)
{
    bool ok = false;
    double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok)
        value = 0;
    if (!std::isfinite(value))
        return std::nullopt;
    // The fraction goes before the range check, so with a high of 31 a value of 31.9 is accepted
    // as 31.
    value = std::trunc(value);
    if (value < low || value > high)
        return std::nullopt;
    return int(value);
}

} // namespace quovan
