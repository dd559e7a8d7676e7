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

// Collects scanned rows (time, in, out, boot date) as samples. A row without
// a time cannot be placed on a day; one stamped after now (the clock was
// wrong when it was written) would push empty days into the list until the
// real recent days fall out of view. A row written before the interface was
// listed has no count of it.
class SampleCollector {
public:
    explicit SampleCollector(const QDateTime& now) : nowMs_(now.toMSecsSinceEpoch()) {}
    void operator()(const ScannedValue* v)
    {
        if (!v[0].set || !v[1].set || v[0].number > nowMs_)
            return;
        HistorySample s;
        s.timeStamp = QDateTime::fromMSecsSinceEpoch(v[0].number, Qt::UTC);
        s.in = ByteCount(v[1].number);
        s.out = v[2].set ? ByteCount(v[2].number) : 0;
        if (v[3].set) {
            // Rows since a restart share one boot date.
            if (!samples.empty() && samples.back().rebootDate && samples.back().rebootDate->toMSecsSinceEpoch() == v[3].number)
                s.rebootDate = samples.back().rebootDate;
            else
                s.rebootDate = QDateTime::fromMSecsSinceEpoch(v[3].number, Qt::UTC);
        }
        samples.push_back(std::move(s));
    }
    std::vector<HistorySample> samples;

private:
    qint64 nowMs_;
};

QStringList scannedKeys(bool isCell)
{
    return {QStringLiteral("timeStamp"), isCell ? QStringLiteral("CellIn") : QStringLiteral("WifiIn"),
            isCell ? QStringLiteral("CellOut") : QStringLiteral("WifiOut"), QStringLiteral("rebootDate")};
}

bool isEmptyDay(const DayUsageEntry& e) { return e.usedIn == 0 && e.usedOut == 0 && e.total == 0; }

} // namespace

QDateTime QuovanUsageModel::startDateForDay(const QDateTime& date) const { return Calendar::startOfDay(date); }

std::optional<std::vector<DayUsageEntry>> QuovanUsageModel::buildDayHistory(const QuovanIfaModel* ifa)
{
    const bool isCell = ifa && ifa == cell_.get();
    DayHistoryCache& cache = isCell ? historyCell_ : historyWifi_;
    const QDateTime now = Clock::now();
    if (cache.builtAt.isValid() && cache.builtAt > now.addSecs(-kDayHistoryLifetimeSeconds))
        return cache.list;

    const QStringList keys = scannedKeys(isCell);
    const QString& inKey = keys[1];
    const QString& outKey = keys[2];
    SampleCollector collect(now);
    const bool scanned = context_ && context_->scanStoredRows(QStringLiteral("History"), keys, std::ref(collect));
    std::vector<HistorySample>& samples = collect.samples;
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

// The last days of the day history from the rows of those days alone (an
// index range), so that the summary's first layout does not grow with the
// history. Built from the rows since midnight `days` + 1 days ago and the
// one row before them: the first day of that list lacks what came before
// its first row and is left out; the days after it are the whole history's
// own, but for their running totals, which count from the range's start
// (the summary's chart shows the days' traffic alone). nullopt where the
// range cannot give the whole history's days: fewer days in it than asked
// for, or a day without rows, whose filling depends on the whole list's
// length; the caller then builds the whole history.
std::optional<std::vector<DayUsageEntry>> QuovanUsageModel::buildRecentDayHistory(const QuovanIfaModel* ifa, size_t days)
{
    const bool isCell = ifa && ifa == cell_.get();
    DayHistoryCache& cache = isCell ? historyCell_ : historyWifi_;
    const QDateTime now = Clock::now();
    if (cache.recentBuiltAt.isValid() && cache.recentBuiltAt > now.addSecs(-kDayHistoryLifetimeSeconds))
        return cache.recent;
    if (!context_)
        return std::nullopt;
    const QDateTime from = Calendar::startOfDay(Calendar::localDate(now).addDays(-qint64(days) - 1));
    SampleCollector collect(now);
    bool earlier = false;
    const auto read = context_->scanStoredRowsFrom(QStringLiteral("History"), scannedKeys(isCell), 2, from, 1,
                                                   [&](const ScannedValue* v) {
                                                       if (v[0].set && v[0].number < from.toMSecsSinceEpoch())
                                                           earlier = true;
                                                       collect(v);
                                                   });
    if (!read || collect.samples.size() < 2)
        return std::nullopt;
    std::vector<HistorySample>& samples = collect.samples;
    const auto byTime = [](const HistorySample& a, const HistorySample& b) { return a.timeStamp < b.timeStamp; };
    if (!std::is_sorted(samples.begin(), samples.end(), byTime))
        return std::nullopt; // dates the index orders unlike the build: the whole history decides
    std::vector<DayUsageEntry> list = buildDayHistoryFromSamples(samples);
    if (earlier && !list.empty())
        list.erase(list.begin());
    if (earlier && list.size() < days)
        return std::nullopt;
    std::vector<DayUsageEntry> recent = lastDayEntries(list, days);
    if (earlier && std::any_of(recent.begin(), recent.end(), isEmptyDay))
        return std::nullopt;
    cache.recent = std::move(recent);
    cache.recentBuiltAt = now;
    return cache.recent;
}

std::optional<std::vector<DayUsageEntry>> QuovanUsageModel::recentDayHistory(const QuovanIfaModel* ifa)
{
    constexpr size_t kRecentDays = 5;
    const bool isCell = ifa && ifa == cell_.get();
    const DayHistoryCache& cache = isCell ? historyCell_ : historyWifi_;
    const bool wholeAtHand = cache.builtAt.isValid() && cache.builtAt > Clock::now().addSecs(-kDayHistoryLifetimeSeconds);
    if (!wholeAtHand)
        if (auto recent = buildRecentDayHistory(ifa, kRecentDays))
            return recent;
    auto list = buildDayHistory(ifa);
    if (!list)
        return std::nullopt;
    return lastDayEntries(*list, kRecentDays);
}

} // namespace quovan
