#pragma once
// Usage accounting for one interface (cellular or Wi-Fi): cycle, since-boot
// and since-last-run totals kept across device restarts in the object store,
// and the billing cycle with its settings, quota alerts, reset notification
// and projection (QuovanIfaModelCycle.cpp).
#include "platform/store/ObjectStore.h"
#include "toolkit/net/ByteCount.h"
#include "toolkit/net/VazInterfaceData.h"
#include "usage/model/BillingCycle.h"
#include "usage/model/InterfaceType.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace quovan {

// True once a reading has listed the interface of the record: before that the
// reader's count of it is a stand-in 0, not a count.
inline bool interfaceListed(const data_info& record) { return record.name[0] != '\0'; }

class QuovanIfaModel {
public:
    // Takes the shared context of QuovanStore. A new row takes its first base
    // from a new counter reader (the process-wide counter source).
    QuovanIfaModel(int ifaType, const QDateTime& rebootDate);
    QuovanIfaModel(const QuovanIfaModel&) = delete;
    QuovanIfaModel& operator=(const QuovanIfaModel&) = delete;

    // Stores a sample; true when the billing cycle rolled over in this call.
    bool updateWithInBytes(ByteCount in, ByteCount out);
    void deviceWasRebooted();
    void updateLastRunInBytes(ByteCount in, ByteCount out);
    void resetUsage();

    ByteCount inBytesForCycle();
    ByteCount outBytesForCycle();
    ByteCount totalBytesForCycle();
    ByteCount inBytesSinceReboot() const { return inBytes_; }
    ByteCount outBytesSinceReboot() const { return outBytes_; }
    ByteCount totalBytesSinceReboot() const { return inBytes_ + outBytes_; }
    ByteCount inBytesSinceLastRun();
    ByteCount outBytesSinceLastRun();
    ByteCount totalBytesSinceLastRun();
    QDateTime dateSinceLastRun() const; // "lastRunDate"; invalid when absent
    QDateTime dateForCycle() const;     // "cycleDate"; invalid when absent

    int ifaType() const { return ifaType_; }
    bool isActive() const { return isActive_; }
    void setIsActive(bool active) { isActive_ = active; }
    QDateTime billingCycleStartDate() const { return start_; } // invalid: no cycle
    QDateTime billingCycleEndDate() const { return end_; }
    void setBillingCycleStartDate(const QDateTime& d) { start_ = d; }
    void setBillingCycleEndDate(const QDateTime& d) { end_ = d; }
    int billingNumberOfDaysInCycle() const { return days_; }

    // --- billing cycle settings ("BillCycle Cell Data" / "BillCycle Wifi Data")
    QString settingsKey() const;
    const QVariantMap& settingsData() const { return settings_; }
    void saveSettingsData();
    void resetDefaults();

    std::optional<int> monthDayForCycle() const;
    void setMonthDayForCycle(std::optional<int> day);
    std::optional<int> daysForCycle() const;
    void setDaysForCycle(std::optional<int> days);
    std::optional<int> weekdayForCycle() const;
    void setWeekdayForCycle(std::optional<int> weekday);
    std::optional<QDateTime> customDateForCycle() const;
    std::optional<ByteCount> quotaForCycle() const;
    void setCycleQuota(std::optional<ByteCount> quota);
    std::optional<ByteCount> adjustmentForCycle() const;
    void setCycleAdjustment(std::optional<ByteCount> adjustment);
    int notifyAlert(int percent) const; // QuotaAlertState, 0 when absent
    void setNotifyAlert(int state, int percent);
    bool billingAlert() const;
    void setBillingAlert(bool on);

    void updateCycleDates(const std::optional<QDateTime>& customDate);
    void calcBillingCycleDates();
    int billingDayIntoCycle() const;
    bool isNextBillingUpdate();
    bool checkForBillingUpdate();
    void scheduleBillingAlert();
    bool checkForNotifications();
    float calcAvgUse() const;
    ByteCount projectedBytesForCycle();

    // The handle of the pending cycle-reset notification (empty for none).
    QByteArray billingCycleNotification() const { return billingCycleNotification_; }

private:
    std::optional<ByteCount> count(const char* key) const;
    void setCount(const char* key, ByteCount value);
    void setDate(const char* key, const QDateTime& value);
    void save();
    void clearSampleAndLastRun(const QDateTime& now);
    ByteCount cycleBytes(const char* baseKey, const char* carryKey, const char* currentKey, ByteCount counter);
    ByteCount lastRunBytes(const char* lastKey, ByteCount counter);
    void setOrRemove(const QString& key, const QVariant& value);

    int ifaType_;
    bool isActive_ = false;
    QDateTime sysRebootDate_;
    std::shared_ptr<ManagedObjectContext> context_;
    ManagedObjectPtr data_;
    ByteCount inBytes_ = 0;
    ByteCount outBytes_ = 0;
    bool haveSample_ = false;
    QVariantMap settings_;
    QDateTime start_;
    QDateTime end_;
    int days_ = 0;
    QByteArray billingCycleNotification_;
};

} // namespace quovan
