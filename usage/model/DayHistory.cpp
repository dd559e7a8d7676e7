#include "usage/model/DayHistory.h"

#include "platform/foundation/Clock.h"

#include <algorithm>

namespace quovan {

namespace {

constexpr int kRestartSlackSeconds = 10;
constexpr size_t kGapFillLimit = 36;

QDateTime nextMidnight(const QDateTime& dayStart)
{
    return Calendar::startOfDay(Calendar::localDate(dayStart).addDays(1));
}

ByteCount truncated(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 18446744073709551615.0)
        return UnknownByteCount - 1;
    return ByteCount(v);
}

} // namespace

std::vector<DayUsageEntry> buildDayHistoryFromSamples(const std::vector<HistorySample>& samples)
{
    std::vector<DayUsageEntry> list;
    if (samples.size() < 2)
        return list;

    QDateTime day = Calendar::startOfDay(samples[1].timeStamp);
    QDateTime boundary = nextMidnight(day);
    ByteCount accIn = 0, accOut = 0, running = 0;
    const HistorySample* previous = &samples[0];

    for (size_t i = 1; i < samples.size(); ++i) {
        const HistorySample& current = samples[i];
        ByteCount prevIn = previous->in, prevOut = previous->out;
        if (previous->rebootDate && current.rebootDate
            && previous->rebootDate->secsTo(*current.rebootDate) > kRestartSlackSeconds) {
            prevIn = 0;
            prevOut = 0;
        }
        const ByteCount dIn = current.in > prevIn ? current.in - prevIn : 0;
        const ByteCount dOut = current.out > prevOut ? current.out - prevOut : 0;

        if (current.timeStamp <= boundary) {
            accIn += dIn;
            accOut += dOut;
        } else {
            const qint64 span = previous->timeStamp.msecsTo(current.timeStamp);
            double after = span > 0 ? double(boundary.msecsTo(current.timeStamp)) / double(span) : 1.0;
            after = std::clamp(after, 0.0, 1.0);

            const ByteCount closedIn = truncated(double(accIn) + double(dIn) * (1.0 - after));
            const ByteCount closedOut = truncated(double(accOut) + double(dOut) * (1.0 - after));
            running += closedIn + closedOut;
            list.push_back({day, closedIn, closedOut, running});

            accIn = truncated(double(dIn) * after);
            accOut = truncated(double(dOut) * after);

            const QDateTime rowDay = Calendar::startOfDay(current.timeStamp);
            QDateTime next = nextMidnight(day);
            while (next < rowDay) {
                list.push_back({next, 0, 0, 0});
                if (list.size() >= kGapFillLimit)
                    break;
                next = nextMidnight(next);
            }
            day = rowDay;
            boundary = nextMidnight(day);
        }
        previous = &current;
    }
    list.push_back({day, accIn, accOut, running + accIn + accOut});
    return list;
}

std::vector<DayUsageEntry> lastDayEntries(const std::vector<DayUsageEntry>& list, size_t n)
{
    if (list.size() <= n)
        return list;
    return std::vector<DayUsageEntry>(list.end() - std::ptrdiff_t(n), list.end());
}

} // namespace quovan
