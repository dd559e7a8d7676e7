#pragma once
// The user's named data counters, each bound to one interface, kept in
// Documents/"Counters.plist". Accessors act on the selected counter.
#include "toolkit/net/ByteCount.h"
#include "usage/model/InterfaceType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

namespace quovan {

class QuovanCounterModel {
public:
    // Loads the file. A file that cannot be used is kept aside (".bad") and
    // logged before the defaults take its place, so no counter is lost.
    QuovanCounterModel();
    QuovanCounterModel(const QuovanCounterModel&) = delete;
    QuovanCounterModel& operator=(const QuovanCounterModel&) = delete;

    static QString filePath(); // Documents/"Counters.plist"

    void restoreDefaults();
    int count() const { return int(counters_.size()); }
    int countForIfaType(int ifaType) const;
    // 1 cellular, 2 Wi-Fi: appends and selects a new counter; nullopt otherwise.
    std::optional<QVariantMap> addCounterForInterface(int ifaType);
    void deleteCounter();
    std::optional<QVariantMap> setSelected(int position);
    std::optional<QVariantMap> setSelectedForIfaType(int n, int ifaType);
    int selectedIndex() const { return index_; }
    bool hasSelection() const { return selected_ != nullptr; }

    // Type-checked reads of the selected counter; nullopt when absent, of the
    // wrong type, or nothing is selected.
    std::optional<int> getInterfaceType() const;
    std::optional<QString> getName() const;
    std::optional<QDateTime> getStartDate() const;
    std::optional<ByteCount> getStartIn() const;
    std::optional<ByteCount> getStartOut() const;
    std::optional<ByteCount> getSavedIn() const;
    std::optional<ByteCount> getSavedOut() const;
    std::optional<QDateTime> getEndDate() const;
    std::optional<QByteArray> getAlertOnEndDate() const; // present and not empty
    bool getDisabled() const;

    // nullopt removes the key.
    void setName(const std::optional<QString>& name);
    void setStartDate(const std::optional<QDateTime>& date);
    void setStartIn(std::optional<ByteCount> count);
    void setStartOut(std::optional<ByteCount> count);
    void setSavedIn(std::optional<ByteCount> count);
    void setSavedOut(std::optional<ByteCount> count);
    void setEndDate(const std::optional<QDateTime>& date);
    void setAlertOnEndDate(bool on);
    void setDisabled(bool disabled, bool endAlert);

    ByteCount usedIn() const;
    ByteCount usedOut() const;
    ByteCount usedTotal() const;

    // Adding, resetting, an end-date freeze and a base set or carried by a
    // sample are written to the file at once; the setters only mark the
    // model changed (the editor's save writes them).
    void resetCounter();
    void deviceWasRebooted(const QDateTime& bootTime);
    void updateCellWithInBytes(ByteCount in, ByteCount out);
    void updateWifiWithInBytes(ByteCount in, ByteCount out);
    // Freezes every counter whose end date has passed and writes the file
    // when one froze (each Wi-Fi update does it too).
    void expireCounters();
    bool saveData(); // atomic write; false (logged) on failure
    // At quit: writes what a failed or pending write left unsaved; nothing
    // when the file holds the model already.
    bool saveIfChanged();
    bool hasUnsavedChanges() const { return unsaved_; }
    void resetAllData();

    // The whole file's dictionary as it would be written.
    QVariantMap data() const;

private:
    using Counter = std::shared_ptr<QVariantMap>;
    void load();
    void keepAside(const QString& why);
    void set(const QString& key, const QVariant& value);
    QVariant get(const QString& key) const;
    ByteCount used(const QString& baseKey, const QString& savedKey, bool in) const;
    ByteCount currentCount(bool wifi, bool in) const;
    QVariant startCount(bool wifi, bool in) const;
    // Each returns true when it changed a counter.
    bool rebaseDroppedCounters(bool wifi, ByteCount in, ByteCount out);
    bool setMissingBases(bool wifi, ByteCount in, ByteCount out);
    bool freezeEndedCounters();

    QVariantMap meta_; // the file's other keys, kept as they were
    std::vector<Counter> counters_;
    Counter selected_;
    int index_ = 0;
    bool bSelectedInterfaceIsWifi_ = false;
    ByteCount cellInBytes_ = 0, cellOutBytes_ = 0, wifiInBytes_ = 0, wifiOutBytes_ = 0;
    bool cellFed_ = false, wifiFed_ = false;
    bool unsaved_ = false; // the model differs from what was last written
};

} // namespace quovan
