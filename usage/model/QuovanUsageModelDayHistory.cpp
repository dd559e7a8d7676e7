// The usage model's day history: "History" rows turned into usage per local
// day, kept for two hours per interface.
#include "platform/foundation/Clock.h"
#include "usage/model/PlistValues.h"
#include "usage/model/QuovanUsageModel.h"

namespace quovan {

namespace {

constexpr qint64 kDayHistoryLifetimeSeconds = 7200;

ByteCount countOf(const ManagedObject& row, const QString& key)
{
    return plistCount(row.valueForKey(key)).value_or(0);
}

} // namespace

QDateTime QuovanUsageModel::startDateForDay(const QDateTime& date) const { return Calendar::startOfDay(date); }

std::optional<std::vector<DayUsageEntry>> QuovanUsageModel::buildDayHistory(const QuovanIfaModel* ifa)
{
    const bool isCell = ifa && ifa == cell_.get();
    DayHistoryCache& cache = isCell ? historyCell_ : historyWifi_;
    const QDateTime now = Clock::now();
    if (cache.builtAt.isValid() && cache.builtAt > now.addSecs(-kDayHistoryLifetimeSeconds))
        return cache.list;

    const QString inKey = isCell ? QStringLiteral("CellIn") : QStringLiteral("WifiIn");
    const QString outKey = isCell ? QStringLiteral("CellOut") : QStringLiteral("WifiOut");
    std::vector<HistorySample> samples;
    for (const ManagedObjectPtr& row : getHistory()) {
        HistorySample s;
        s.timeStamp = plistDate(row->valueForKey(QStringLiteral("timeStamp"))).value_or(QDateTime());
        // A row without a time cannot be placed on a day; one stamped after now
        // (the clock was wrong when it was written) would push empty days
        // into the list until the real recent days fall out of view.
        if (!s.timeStamp.isValid() || s.timeStamp > now)
            continue;
        // A row written before the interface was listed has no count of it.
        const auto in = plistCount(row->valueForKey(inKey));
        if (!in)
            continue;
        s.in = *in;
        s.out = countOf(*row, outKey);
        s.rebootDate = plistDate(row->valueForKey(QStringLiteral("rebootDate")));
        samples.push_back(std::move(s));
    }
    if (samples.size() < 2)
        return std::nullopt;
    cache.list = buildDayHistoryFromSamples(samples);
    cache.builtAt = now;
    return cache.list;
}

std::optional<std::vector<DayUsageEntry>> QuovanUsageModel::dayHistoryForBillingCycle()
{
    auto list = buildDayHistory(activeIfa_);
    if (!list)
        return std::nullopt;
    return lastDayEntries(*list, 30);
}

std::optional<std::vector<DayUsageEntry>> QuovanUsageModel::recentDayHistory(const QuovanIfaModel* ifa)
{
    auto list = buildDayHistory(ifa);
    if (!list)
        return std::nullopt;
    return lastDayEntries(*list, 5);
}

} // namespace quovan
