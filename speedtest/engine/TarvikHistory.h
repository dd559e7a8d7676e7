#pragma once
// The last 50 speed-test results in "TarvikHistory.plist" (Documents), newest
// first, and statistics per network drawn from them. Each user makes a new
// object per operation: it loads the file when made, applies one change and
// writes the whole file atomically.
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace quovan {

class TarvikHistory {
public:
    static constexpr int kMaxItems = 50;
    static inline const QString kFileName = QStringLiteral("TarvikHistory.plist");
    static inline const QString kUnknownNetwork = QStringLiteral("*Unknown*");

    TarvikHistory(); // reload()

    static QString filePath();

    // Reads the file; nullopt when it is missing or not a plist array.
    const std::optional<QVariantList>& reload();
    const std::optional<QVariantList>& history() const { return history_; }

    // Puts the record first, drops the oldest beyond 50, writes the file;
    // returns the new count. An unreadable file is kept aside as
    // "TarvikHistory.plist.bad" and replaced by a new list.
    int addItem(const QVariantMap& record);
    // Removes the newest record whose "test_date" is the same second as the
    // record's and writes the file; false when none matches.
    bool deleteItem(const QVariantMap& record);
    // Sorted by the value under key (ascending for "test_name", descending
    // otherwise; records without a comparable value last); empty key: as stored.
    std::optional<QVariantList> getItemsSorted(const QString& key) const;
    // Statistics of one interface (2 Wi-Fi, 3 cellular), optionally of one
    // network name; nullopt when no record enters them.
    std::optional<QVariantMap> getStats(int ifa, const std::optional<QString>& netName) const;

private:
    void write();

    std::optional<QVariantList> history_;
    bool unreadableFile_ = false;
};

} // namespace quovan
