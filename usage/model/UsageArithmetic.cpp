#include "usage/model/UsageArithmetic.h"

#include <cmath>
#include <limits>

namespace quovan {

ByteCount carryAtRestart(std::optional<ByteCount> current, std::optional<ByteCount> base,
                         std::optional<ByteCount> oldCarry)
{
    const ByteCount cur = current.value_or(0);
    const ByteCount b = base.value_or(0);
    return oldCarry.value_or(0) + (current && cur >= b ? cur - b : 0);
}

CounterDrop counterDrop(ByteCount counter, std::optional<ByteCount> lastSample, std::optional<ByteCount> base,
                        std::optional<ByteCount> carry)
{
    const bool belowBase = base && counter < *base;
    const bool belowLast = lastSample && counter < *lastSample;
    if (!belowBase && !belowLast)
        return {};
    return {true, carryAtRestart(lastSample, base, carry), 0};
}

CycleUsage cycleUsage(std::optional<ByteCount> base, std::optional<ByteCount> carry, ByteCount counter,
                      bool haveSample)
{
    const ByteCount c = carry.value_or(0);
    if (!haveSample)
        return {c, std::nullopt};
    if (!base)
        return {counter + c, std::nullopt};
    if (*base <= counter)
        return {counter - *base + c, std::nullopt};
    return {c, counter};
}

LastRunUsage lastRunUsage(std::optional<ByteCount> last, ByteCount counter, bool haveSample)
{
    if (!last || !haveSample)
        return {UnknownByteCount, std::nullopt};
    if (*last <= counter)
        return {counter - *last, std::nullopt};
    return {0, counter};
}

ByteCount totalSinceLastRun(ByteCount in, ByteCount out)
{
    constexpr ByteCount topBit = ByteCount(1) << 63;
    if ((in & topBit) || (out & topBit))
        return UnknownByteCount;
    return in + out;
}

int chooseQuotaAlert(ByteCount total, std::optional<ByteCount> quota, int state50, int state80, int state100)
{
    if (total == UnknownByteCount || !quota || *quota == 0)
        return 0;
    const float x = float(total) / float(*quota);
    if (x >= 1.0f && state100 == QuotaAlertArmed)
        return 100;
    if (double(x) >= 0.8 && state80 == QuotaAlertArmed)
        return 80;
    if (x >= 0.5f && state50 == QuotaAlertArmed)
        return 50;
    return 0;
}

float averageUse(const QDateTime& bootTime, const QDateTime& now, ByteCount in, ByteCount out)
{
    if (!bootTime.isValid() || in == UnknownByteCount || out == UnknownByteCount)
        return 0;
    const double seconds = double(bootTime.msecsTo(now)) / 1000.0;
    if (seconds < 14400.0)
        return 0;
    return float((double(in) + double(out)) / seconds);
}

ByteCount projectedBytes(ByteCount total, float average, std::optional<double> secondsToEnd)
{
    if (total == UnknownByteCount)
        return UnknownByteCount;
    if (average == 0)
        return total;
    const double projected = double(total) + double(average) * secondsToEnd.value_or(0);
    if (!(projected > 0)) // negative, or NaN
        return 0;
    // Anything at or past 2^64 saturates just below the unknown value.
    if (projected >= 18446744073709551616.0)
        return UnknownByteCount - 1;
    return ByteCount(projected);
}

int badgePercent(std::optional<ByteCount> quota, ByteCount total)
{
    if (!quota || *quota == 0 || total == UnknownByteCount)
        return 0;
    const float percent = float(double(total) * 100.0) / float(*quota);
    const float rounded = std::roundf(percent);
    if (!(rounded < float(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(rounded);
}

RestartCheck checkRestart(const QDateTime& bootTime, const std::optional<QDateTime>& stored, const QDateTime& now)
{
    if (!bootTime.isValid())
        return {};
    const QDateTime handled = bootTime > now ? bootTime : now;
    if (!stored)
        return {false, handled};
    if (stored->msecsTo(bootTime) >= 100000)
        return {true, handled};
    return {};
}

} // namespace quovan
