// The usage model's day history: "History" rows turned into usage per local
// day, kept for two hours per interface.
#include "platform/foundation/Clock.h"
#include "usage/model/PlistValues.h"
#include "usage/model/QuovanUsageModel.h"

#include <QTimeZone>
#include <algorithm>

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
    // A row without a time cannot be placed on a day; one stamped after now
    // (the clock was wrong when it was written) would push empty days into
    // the list until the real recent days fall out of view. A row written
    // before the interface was listed has no count of it.
    const bool scanned = context_ && context_->scanStoredRows(
        QStringLiteral("History"), {QStringLiteral("timeStamp"), inKey, outKey, QStringLiteral("rebootDate")},
        [&](const ScannedValue* v) {
            if (!v[0].set || !v[1].set)
                return;
            HistorySample s;
            s.timeStamp = QDateTime::fromMSecsSinceEpoch(v[0].number, Qt::UTC);
            if (s.timeStamp > now)
                return;
            s.in = ByteCount(v[1].number);
            s.out = v[2].set ? ByteCount(v[2].number) : 0;
            if (v[3].set) {
                // Rows since a restart share one boot date.
                if (!samples.empty() && samples.back().rebootDate
                    && samples.back().rebootDate->toMSecsSinceEpoch() == v[3].number)
                    s.rebootDate = samples.back().rebootDate;
                else
                    s.rebootDate = QDateTime::fromMSecsSinceEpoch(v[3].number, Qt::UTC);
            }
            samples.push_back(std::move(s));
        });
    if (scanned) {
        // Stored order is usually time order; ties keep the stored order.
        const auto earlier = [](const HistorySample& a, const HistorySample& b) { return a.timeStamp < b.timeStamp; };
        if (!std::is_sorted(samples.begin(), samples.end(), earlier))
            std::stable_sort(samples.begin(), samples.end(), earlier);
    } else {
        for (const ManagedObjectPtr& row : getHistory()) {
            HistorySample s;
            s.timeStamp = plistDate(row->valueForKey(QStringLiteral("timeStamp"))).value_or(QDateTime());
            if (!s.timeStamp.isValid() || s.timeStamp > now)
                continue;
            const auto in = plistCount(row->valueForKey(inKey));
            if (!in)
                continue;
            s.in = *in;
            s.out = countOf(*row, outKey);
            s.rebootDate = plistDate(row->valueForKey(QStringLiteral("rebootDate")));
            samples.push_back(std::move(s));
        }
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
