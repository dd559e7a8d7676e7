#pragma once
// Usage per local calendar day, built from the stored "History" samples.
#include "toolkit/net/ByteCount.h"

#include <QDateTime>
#include <optional>
#include <vector>

namespace quovan {

struct DayUsageEntry {
    QDateTime date;       // local midnight of the day
    ByteCount usedIn = 0;
    ByteCount usedOut = 0;
    ByteCount total = 0;  // running total up to this day; 0 on a day without rows
};

// One "History" row as the day history reads it (a missing count reads as 0).
struct HistorySample {
    QDateTime timeStamp;
    ByteCount in = 0;
    ByteCount out = 0;
    std::optional<QDateTime> rebootDate;
};

// Oldest day first; empty with fewer than two samples. Samples must be in
// ascending time order. Day boundaries are the calendar's local midnights.
std::vector<DayUsageEntry> buildDayHistoryFromSamples(const std::vector<HistorySample>& samples);

// The last n entries of a list (the whole list when it is not longer).
std::vector<DayUsageEntry> lastDayEntries(const std::vector<DayUsageEntry>& list, size_t n);

} // namespace quovan
