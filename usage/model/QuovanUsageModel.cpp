#include "usage/model/QuovanUsageModel.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kernel/Reachability.h"
#include "platform/services/BackgroundFetch.h"
#include "platform/services/NotificationCenter.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/UsageArithmetic.h"

#include <mutex>

namespace quovan {

namespace {
const QString kPreviousRebootDate = QStringLiteral("Previous Reboot Date");
const QString kHistory = QStringLiteral("History");
const QString kTimeStamp = QStringLiteral("timeStamp");
constexpr qint64 kHistoryKeepSeconds = 3024000; // 35 days

std::mutex g_modelMutex;
std::unique_ptr<QuovanUsageModel> g_model;
} // namespace

QuovanUsageModel& QuovanUsageModel::defaultModel()
{
    std::lock_guard lock(g_modelMutex);
    if (!g_model)
        g_model = std::make_unique<QuovanUsageModel>();
    return *g_model;
}

QuovanUsageModel* QuovanUsageModel::defaultModelIfMade()
{
    std::lock_guard lock(g_modelMutex);
    return g_model.get();
}

void QuovanUsageModel::resetDefaultModelForTesting()
{
    std::lock_guard lock(g_modelMutex);
    g_model.reset();
}

QuovanUsageModel::QuovanUsageModel()
    : deviceIfa_(std::make_unique<VazInterfaceData>())
    , rebootDate_(deviceIfa_->rebootDate())
    , context_(QuovanStore::context())
{
    purgeHistory();
    cell_ = std::make_unique<QuovanIfaModel>(InterfaceCellular, rebootDate_);
    wifi_ = std::make_unique<QuovanIfaModel>(InterfaceWifi, rebootDate_);
    counters_ = std::make_unique<QuovanCounterModel>();
    ifaDateSame_ = -1;
    timer_.setInterval(30000);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { timerUpdate(); });
    timer_.start();
    // A desktop always multitasks; the setting is read only here.
    if (UserDefaults::standard().boolForKey(QStringLiteral("Background Monitoring")))
        setMinimumBackgroundFetchInterval(15.0);
}

QuovanUsageModel::~QuovanUsageModel() = default;

void QuovanUsageModel::purgeHistory()
{
    // Every row older than 35 days but the newest of them; committed by the
    // next save.
    if (!context_)
        return;
    FetchRequest request;
    request.entity = kHistory;
    request.predicate = FetchPredicate{kTimeStamp, FetchPredicate::Op::Less,
                                       Clock::now().addSecs(-kHistoryKeepSeconds)};
    request.sortKey = kTimeStamp;
    request.ascending = false;
    const auto rows = context_->executeFetchRequest(request);
    if (!rows)
        return;
    for (size_t i = 1; i < rows->size(); ++i)
        context_->deleteObject((*rows)[i]);
}

void QuovanUsageModel::save()
{
    QString error;
    if (context_ && !context_->save(&error))
        systemLog(QStringLiteral("Saving the usage store failed (kept for the next save): %1").arg(error));
}

void QuovanUsageModel::update()
{
    updateDevice();
}

void QuovanUsageModel::updateDevice()
{
    sample();
}

bool QuovanUsageModel::sample()
{
    const bool hadReading = haveReading_;
    if (deviceIfa_->update() == 0)
        haveReading_ = true;
    if (checkForDeviceReboot()) {
        cell_->deviceWasRebooted();
        wifi_->deviceWasRebooted();
        counters_->deviceWasRebooted(rebootDate_);
    }
    // Until one good reading the counts are the reader's zeros: feeding them
    // would store 0 and later count all since-boot traffic again. The same
    // holds for an interface no reading of this process has listed yet.
    if (haveReading_) {
        if (cellSeen() && cell_->updateWithInBytes(deviceIfa_->cellInBytes(), deviceIfa_->cellOutBytes()))
            deviceIfa_->update();
        if (wifiSeen() && wifi_->updateWithInBytes(deviceIfa_->wifiInBytes(), deviceIfa_->wifiOutBytes()))
            deviceIfa_->update();
        if (cellSeen())
            counters_->updateCellWithInBytes(deviceIfa_->cellInBytes(), deviceIfa_->cellOutBytes());
        if (wifiSeen())
            counters_->updateWifiWithInBytes(deviceIfa_->wifiInBytes(), deviceIfa_->wifiOutBytes());
        else
            counters_->expireCounters();
    }
    const int status = internetReachabilityStatus();
    wifi_->setIsActive(status == ReachableViaWiFi);
    cell_->setIsActive(status == ReachableViaWWAN);
    // Each start's first good reading is a row: without it the traffic up to
    // the next row has no start to count from (a first run's day history
    // stayed empty).
    if (haveReading_ && !hadReading) {
        addHistory(*deviceIfa_);
        return true;
    }
    return false;
}

bool QuovanUsageModel::checkForDeviceReboot()
{
    UserDefaults& defaults = UserDefaults::standard();
    const RestartCheck check = checkRestart(rebootDate_, defaults.dateForKey(kPreviousRebootDate), Clock::now());
    if (check.store) {
        defaults.setObject(*check.store, kPreviousRebootDate);
        defaults.synchronize();
    }
    return check.restarted;
}

void QuovanUsageModel::updateAppDidBecomeActive()
{
    if (!sample())
        addHistory(*deviceIfa_);
}

void QuovanUsageModel::updateLastRun()
{
    if (!sample())
        addHistory(*deviceIfa_);
    if (haveReading_ && cellSeen())
        cell_->updateLastRunInBytes(deviceIfa_->cellInBytes(), deviceIfa_->cellOutBytes());
    if (haveReading_ && wifiSeen())
        wifi_->updateLastRunInBytes(deviceIfa_->wifiInBytes(), deviceIfa_->wifiOutBytes());
    displayBadge();
}

void QuovanUsageModel::updateHistory()
{
    if (!sample())
        addHistory(*deviceIfa_);
    displayBadge();
}

void QuovanUsageModel::timerUpdate()
{
    update();
    if (activeView_)
        activeView_->viewWillAppear(false);
}

void QuovanUsageModel::addHistory(const VazInterfaceData& reader)
{
    // A row of the reader's zeros before its first good reading would read as
    // a fall of every count; write none then.
    if (!context_ || !haveReading_)
        return;
    ManagedObjectPtr row = context_->insertNewObject(kHistory);
    row->setValue(Clock::now(), kTimeStamp);
    // An interface not listed yet has no count: its columns stay unset, so
    // that its next count is not read as traffic since the previous row.
    if (interfaceListed(reader.edge3G())) {
        row->setValue(QVariant::fromValue<quint64>(reader.cellInBytes()), QStringLiteral("CellIn"));
        row->setValue(QVariant::fromValue<quint64>(reader.cellOutBytes()), QStringLiteral("CellOut"));
    }
    if (interfaceListed(reader.WIFI())) {
        row->setValue(QVariant::fromValue<quint64>(reader.wifiInBytes()), QStringLiteral("WifiIn"));
        row->setValue(QVariant::fromValue<quint64>(reader.wifiOutBytes()), QStringLiteral("WifiOut"));
    }
    if (rebootDate_.isValid())
        row->setValue(rebootDate_, QStringLiteral("rebootDate"));
    save();
    // The charts must include the row just stored.
    historyCell_ = {};
    historyWifi_ = {};
}

std::vector<ManagedObjectPtr> QuovanUsageModel::fetchHistory(bool ascending)
{
    if (!context_)
        return {};
    FetchRequest request;
    request.entity = kHistory;
    request.sortKey = kTimeStamp;
    request.ascending = ascending;
    return context_->executeFetchRequest(request).value_or(std::vector<ManagedObjectPtr>());
}

std::vector<ManagedObjectPtr> QuovanUsageModel::getHistory()
{
    return fetchHistory(true);
}

std::vector<ManagedObjectPtr> QuovanUsageModel::getHistoryDescending()
{
    return fetchHistory(false);
}

void QuovanUsageModel::clearHistory()
{
    if (!context_)
        return;
    for (const ManagedObjectPtr& row : getHistory())
        context_->deleteObject(row);
    save();
    // A day history of rows that are gone must not be shown for two more hours.
    historyCell_ = {};
    historyWifi_ = {};
}

void QuovanUsageModel::resetAllData()
{
    cell_->resetUsage();
    wifi_->resetUsage();
    clearHistory();
    counters_->resetAllData();
}

void QuovanUsageModel::resetAllDefaults()
{
    cell_->resetDefaults();
    wifi_->resetDefaults();
    cell_->calcBillingCycleDates();
    wifi_->calcBillingCycleDates();
}

void QuovanUsageModel::displayBadge()
{
    const qint64 choice = UserDefaults::standard().integerForKey(QStringLiteral("Display Badge"));
    int badge = 0;
    if (choice == 1 || choice == 2) {
        QuovanIfaModel& ifa = choice == 1 ? *cell_ : *wifi_;
        badge = badgePercent(ifa.quotaForCycle(), ifa.totalBytesForCycle());
    }
    NotificationCenter::shared().setApplicationIconBadgeNumber(badge);
}

bool QuovanUsageModel::setIfaDateSync()
{
    const bool same = cell_->billingCycleStartDate().isValid()
                      && cell_->billingCycleStartDate() == wifi_->billingCycleStartDate()
                      && cell_->billingCycleEndDate() == wifi_->billingCycleEndDate();
    ifaDateSame_ = same ? 1 : 0;
    return same;
}

bool QuovanUsageModel::ifaDatesSync()
{
    // Always from the current dates: a roll-over of one interface changes them.
    return setIfaDateSync();
}

} // namespace quovan
