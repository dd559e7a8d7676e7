// The billing cycle of one interface: settings dictionary, cycle dates,
// roll-over, quota alerts, the cycle-reset notification and the projection.
#include "usage/model/QuovanIfaModel.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/NotificationCenter.h"
#include "usage/model/PlistValues.h"
#include "usage/model/UsageArithmetic.h"

namespace quovan {

QString QuovanIfaModel::settingsKey() const
{
    return ifaType_ == InterfaceCellular ? QStringLiteral("BillCycle Cell Data") : QStringLiteral("BillCycle Wifi Data");
}

void QuovanIfaModel::saveSettingsData()
{
    settings_.insert(BillCycleKey::Date, Clock::now());
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(settings_, settingsKey());
    defaults.synchronize();
}

void QuovanIfaModel::setOrRemove(const QString& key, const QVariant& value)
{
    if (value.isValid())
        settings_.insert(key, value);
    else
        settings_.remove(key);
}

void QuovanIfaModel::resetDefaults()
{
    settings_ = QVariantMap();
    settings_.insert(BillCycleKey::Version, 2.0);
    settings_.insert(BillCycleKey::MonthDay, qint64(1));
    if (ifaType_ == InterfaceCellular) {
        setMonthDayForCycle(1);
        setNotifyAlert(QuotaAlertOff, 50);
        setNotifyAlert(QuotaAlertArmed, 80);
        setNotifyAlert(QuotaAlertArmed, 100);
        setBillingAlert(true);
    }
    saveSettingsData();
}

std::optional<int> QuovanIfaModel::monthDayForCycle() const
{
    return plistInt(settings_.value(BillCycleKey::MonthDay));
}

void QuovanIfaModel::setMonthDayForCycle(std::optional<int> day)
{
    setOrRemove(BillCycleKey::MonthDay, day ? QVariant(qint64(*day)) : QVariant());
    saveSettingsData();
}

std::optional<int> QuovanIfaModel::daysForCycle() const
{
    return plistInt(settings_.value(BillCycleKey::CustomDays));
}

void QuovanIfaModel::setDaysForCycle(std::optional<int> days)
{
    if (days) {
        settings_.insert(BillCycleKey::CustomDays, qint64(*days));
        settings_.remove(BillCycleKey::MonthDay);
    } else {
        settings_.remove(BillCycleKey::CustomDays);
    }
    saveSettingsData();
}

std::optional<int> QuovanIfaModel::weekdayForCycle() const
{
    return plistInt(settings_.value(BillCycleKey::Weekday));
}

void QuovanIfaModel::setWeekdayForCycle(std::optional<int> weekday)
{
    if (weekday) {
        settings_.insert(BillCycleKey::Weekday, qint64(*weekday));
        settings_.remove(BillCycleKey::MonthDay);
        settings_.remove(BillCycleKey::CustomDays);
    } else {
        settings_.remove(BillCycleKey::Weekday);
    }
    saveSettingsData();
}

std::optional<QDateTime> QuovanIfaModel::customDateForCycle() const
{
    return plistDate(settings_.value(BillCycleKey::CustomDate));
}

std::optional<ByteCount> QuovanIfaModel::quotaForCycle() const
{
    return plistCount(settings_.value(BillCycleKey::Quota));
}

void QuovanIfaModel::setCycleQuota(std::optional<ByteCount> quota)
{
    setOrRemove(BillCycleKey::Quota, quota ? countVariant(*quota) : QVariant());
    saveSettingsData();
}

std::optional<ByteCount> QuovanIfaModel::adjustmentForCycle() const
{
    return plistCount(settings_.value(BillCycleKey::Adjustment));
}

void QuovanIfaModel::setCycleAdjustment(std::optional<ByteCount> adjustment)
{
    setOrRemove(BillCycleKey::Adjustment, adjustment ? countVariant(*adjustment) : QVariant());
    saveSettingsData();
}

int QuovanIfaModel::notifyAlert(int percent) const
{
    return plistInt(settings_.value(BillCycleKey::notifyAlert(percent))).value_or(QuotaAlertOff);
}

void QuovanIfaModel::setNotifyAlert(int state, int percent)
{
    settings_.insert(BillCycleKey::notifyAlert(percent), qint64(state));
    saveSettingsData();
}

bool QuovanIfaModel::billingAlert() const
{
    return settings_.contains(BillCycleKey::ResetAlert);
}

void QuovanIfaModel::setBillingAlert(bool on)
{
    setOrRemove(BillCycleKey::ResetAlert, on ? QVariant(true) : QVariant());
    calcBillingCycleDates();
    scheduleBillingAlert();
    saveSettingsData();
}

// The reset date follows the cycle's end; without an end there is nothing to
// roll over at, so a passed reset date must not stay behind.
static void storeResetDate(QVariantMap& settings, const QDateTime& end)
{
    if (end.isValid())
        settings.insert(BillCycleKey::ResetDate, end);
    else
        settings.remove(BillCycleKey::ResetDate);
}

void QuovanIfaModel::updateCycleDates(const std::optional<QDateTime>& customDate)
{
    if (customDate && customDate->isValid())
        settings_.insert(BillCycleKey::CustomDate, *customDate);
    calcBillingCycleDates();
    scheduleBillingAlert();
    storeResetDate(settings_, end_);
    saveSettingsData();
}

void QuovanIfaModel::calcBillingCycleDates()
{
    start_ = QDateTime();
    end_ = QDateTime();
    const auto dates = billingCycleDates(CycleSettings::fromDictionary(settings_), Clock::now());
    if (!dates) {
        systemLog(QStringLiteral("Error - Cannot find valid billing cycle"));
        return;
    }
    start_ = dates->start;
    end_ = dates->end;
    days_ = dates->days;
}

int QuovanIfaModel::billingDayIntoCycle() const
{
    return start_.isValid() ? dayIntoCycle(start_, Clock::now(), days_) : 0;
}

bool QuovanIfaModel::isNextBillingUpdate()
{
    if (const auto reset = plistDate(settings_.value(BillCycleKey::ResetDate)))
        return Clock::now() > *reset;
    if (end_.isValid()) {
        settings_.insert(BillCycleKey::ResetDate, end_);
        saveSettingsData();
    }
    return false;
}

bool QuovanIfaModel::checkForBillingUpdate()
{
    if (!isNextBillingUpdate())
        return false;
    if (data_) {
        data_->setValue(Clock::now(), QStringLiteral("cycleDate"));
        data_->setValue(QVariant::fromValue<quint64>(inBytes_), QStringLiteral("cycleInCount"));
        data_->setValue(QVariant::fromValue<quint64>(outBytes_), QStringLiteral("cycleOutCount"));
        data_->setValue(QVariant::fromValue<quint64>(0), QStringLiteral("rebootInCount"));
        data_->setValue(QVariant::fromValue<quint64>(0), QStringLiteral("rebootOutCount"));
    }
    settings_.insert(BillCycleKey::Adjustment, qint64(0));
    for (int percent : {50, 80, 100})
        if (notifyAlert(percent) == QuotaAlertFired)
            settings_.insert(BillCycleKey::notifyAlert(percent), qint64(QuotaAlertArmed));
    calcBillingCycleDates();
    storeResetDate(settings_, end_);
    saveSettingsData();
    return true;
}

void QuovanIfaModel::scheduleBillingAlert()
{
    // The pending reset notification of this interface goes, whichever
    // process scheduled it; so do those of earlier versions, which carry no
    // identifier (each start left one more).
    static const QString body = QStringLiteral("Billing Cycle Reset - Please update by selecting Update or running Quovan");
    const QString identifier = QStringLiteral("Billing Cycle Reset: ") + settingsKey();
    NotificationCenter& center = NotificationCenter::shared();
    center.cancelLocalNotifications([&](const LocalNotification& pending) {
        return pending.identifier == identifier || (pending.identifier.isEmpty() && pending.alertBody == body);
    });
    billingCycleNotification_.clear();
    if (!billingAlert() || !end_.isValid())
        return;
    LocalNotification n;
    n.alertBody = body;
    n.alertAction = QStringLiteral("Update");
    n.fireDate = end_;
    n.fireTimeZone = Calendar::timeZone();
    n.identifier = identifier;
    billingCycleNotification_ = center.scheduleLocalNotification(n);
}

bool QuovanIfaModel::checkForNotifications()
{
    const int level = chooseQuotaAlert(totalBytesForCycle(), quotaForCycle(), notifyAlert(50), notifyAlert(80),
                                       notifyAlert(100));
    if (level == 0)
        return false;
    setNotifyAlert(QuotaAlertFired, level);
    LocalNotification n;
    n.alertBody = (ifaType_ == InterfaceWifi ? QStringLiteral("WiFi") : QStringLiteral("Cellular"))
                  + QStringLiteral(" data usage has reached ") + QString::number(level)
                  + QStringLiteral("% of quota.");
    n.alertAction = QStringLiteral("Open");
    NotificationCenter::shared().scheduleLocalNotification(n);
    return true;
}

float QuovanIfaModel::calcAvgUse() const
{
    return averageUse(sysRebootDate_, Clock::now(), inBytes_, outBytes_);
}

ByteCount QuovanIfaModel::projectedBytesForCycle()
{
    const ByteCount total = totalBytesForCycle();
    std::optional<double> secondsToEnd;
    if (end_.isValid())
        secondsToEnd = double(Clock::now().msecsTo(end_)) / 1000.0;
    return projectedBytes(total, calcAvgUse(), secondsToEnd);
}

} // namespace quovan
