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

// A cached list is kept for two hours from its build.
bool isFresh(const QDateTime& built, const QDateTime& now)
{
    return built.isValid() && built > now.addSecs(-kDayHistoryLifetimeSeconds);
}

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
    if (isFresh(cache.builtAt, now))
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

// The last days of both day histories from the rows of those days alone (an
// index range), so that the summary's first layout does not grow with the
// history. Read from midnight `days` - 1 days ago (a day earlier when there
// are no rows today yet) with the two rows before: those two only start the
// list, whose first day then lies before the range and is left out; the
// days after it are the whole history's own, but for their running totals,
// which count from the range's start (the summary's chart shows the days'
// traffic alone). An interface stays without when the range cannot give the
// whole history's days: fewer days in it than asked for, or a day without
// rows, whose filling depends on the whole list's length; the caller then
// builds the whole history.
void QuovanUsageModel::buildRecentDayHistories(size_t days)
{
    const QDateTime now = Clock::now();
    if (!context_)
        return;
    for (const qint64 extra : {0, 1}) {
        DayHistoryCache* caches[2] = {&historyCell_, &historyWifi_};
        if (std::none_of(std::begin(caches), std::end(caches), [](const DayHistoryCache* c) { return !c->recentBuiltAt.isValid(); }))
            return;
        const QDateTime from = Calendar::startOfDay(Calendar::localDate(now).addDays(1 - qint64(days) - extra));
        const qint64 fromMs = from.toMSecsSinceEpoch();
        SampleCollector collect[2] = {SampleCollector(now), SampleCollector(now)};
        size_t before[2] = {0, 0}, rowsBefore = 0;
        const auto read = context_->scanStoredRowsFrom(
            QStringLiteral("History"),
            {QStringLiteral("timeStamp"), QStringLiteral("CellIn"), QStringLiteral("CellOut"), QStringLiteral("WifiIn"),
             QStringLiteral("WifiOut"), QStringLiteral("rebootDate")},
            1, from, 2, [&](const ScannedValue* v) {
                const bool early = v[0].number < fromMs;
                rowsBefore += early;
                for (int i = 0; i < 2; ++i) {
                    const ScannedValue one[4] = {v[0], v[1 + 2 * i], v[2 + 2 * i], v[5]};
                    const size_t had = collect[i].samples.size();
                    collect[i](one);
                    before[i] += early && collect[i].samples.size() > had;
                }
            });
        if (!read)
            return;
        for (int i = 0; i < 2; ++i) {
            DayHistoryCache& cache = *caches[i];
            std::vector<HistorySample>& samples = collect[i].samples;
            const auto byTime = [](const HistorySample& a, const HistorySample& b) { return a.timeStamp < b.timeStamp; };
            // Fewer rows before the range than asked for: these are the whole
            // history. Two of this interface's own: they start the list.
            // Otherwise (rows without its counts, dates the index orders
            // unlike the build) the whole history decides.
            const bool whole = rowsBefore < 2;
            if (cache.recentBuiltAt.isValid() || samples.size() < 2 || !(whole || before[i] == 2)
                || !std::is_sorted(samples.begin(), samples.end(), byTime))
                continue;
            std::vector<DayUsageEntry> list = buildDayHistoryFromSamples(samples);
            if (!whole) {
                // The list's first day and any empty days up to the range.
                const auto first = std::find_if(list.begin(), list.end(),
                                                [&](const DayUsageEntry& e) { return e.date >= from; });
                list.erase(list.begin(), first);
                if (list.size() < days)
                    continue;
            }
            std::vector<DayUsageEntry> recent = lastDayEntries(list, days);
            if (!whole && std::any_of(recent.begin(), recent.end(), isEmptyDay))
                continue;
            cache.recent = std::move(recent);
            cache.recentBuiltAt = now;
        }
    }
}

std::optional<std::vector<DayUsageEntry>> QuovanUsageModel::recentDayHistory(const QuovanIfaModel* ifa)
{
    constexpr size_t kRecentDays = 5;
    const bool isCell = ifa && ifa == cell_.get();
    DayHistoryCache& cache = isCell ? historyCell_ : historyWifi_;
    const QDateTime now = Clock::now();
    const auto fresh = [&](const QDateTime& built) { return isFresh(built, now); };
    if (!fresh(cache.builtAt)) {
        if (!fresh(cache.recentBuiltAt)) {
            // Read again with the other interface's, where that is stale too.
            for (DayHistoryCache* c : {&historyCell_, &historyWifi_})
                if (!fresh(c->recentBuiltAt))
                    c->recentBuiltAt = QDateTime();
            buildRecentDayHistories(kRecentDays);
        }
        if (fresh(cache.recentBuiltAt))
            return cache.recent;
    }
    auto list = buildDayHistory(ifa);
    if (!list)
        return std::nullopt;
    return lastDayEntries(*list, kRecentDays);
}

} // namespace quovan
