#pragma once
// The one usage model of the process: owns the counter reader, the cellular
// and Wi-Fi interface models and the user counters, takes the samples (every
// 30 seconds, at lifecycle events, when a usage screen appears), writes the
// "History" rows (at the first good reading of each start, at lifecycle
// events and background fetches) and sets the icon badge.
#include "platform/store/ObjectStore.h"
#include "toolkit/net/VazInterfaceData.h"
#include "usage/model/DayHistory.h"
#include "usage/model/QuovanCounterModel.h"
#include "usage/model/QuovanIfaModel.h"

#include <QDateTime>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace quovan {

// A screen that the timer refreshes after each timed sample.
class QuovanActiveView {
public:
    virtual ~QuovanActiveView() = default;
    virtual void viewWillAppear(bool animated) = 0;
};

class QuovanUsageModel {
public:
    // Made on the first call, on the main thread; takes no sample.
    static QuovanUsageModel& defaultModel();
    // The model when one was made; never makes it.
    static QuovanUsageModel* defaultModelIfMade();
    // Tests: drop the model so that the next defaultModel() makes a new one.
    static void resetDefaultModelForTesting();
    // At exit: drops the model (and its hold on the store) while Qt still runs.
    static void releaseDefaultModel() { resetDefaultModelForTesting(); }

    // The counter reader and the context come from the process-wide defaults
    // (defaultCounterSource(), QuovanStore::context()).
    QuovanUsageModel();
    ~QuovanUsageModel();
    QuovanUsageModel(const QuovanUsageModel&) = delete;
    QuovanUsageModel& operator=(const QuovanUsageModel&) = delete;

    void update();       // updateDevice
    void updateDevice(); // one sample
    void updateAppDidBecomeActive();
    void updateLastRun();
    void updateHistory();
    void timerUpdate();

    void addHistory(const VazInterfaceData& reader);
    std::vector<ManagedObjectPtr> getHistory();
    std::vector<ManagedObjectPtr> getHistoryDescending();
    void clearHistory();

    bool checkForDeviceReboot();
    void resetAllData();
    void resetAllDefaults();
    void displayBadge();
    bool setIfaDateSync();
    bool ifaDatesSync();

    // Usage per local day of one interface (the cellular model selects the
    // cellular counts, anything else Wi-Fi), rebuilt at most every two hours;
    // nothing with fewer than two "History" rows.
    QDateTime startDateForDay(const QDateTime& date) const;
    std::optional<std::vector<DayUsageEntry>> buildDayHistory(const QuovanIfaModel* ifa);
    std::optional<std::vector<DayUsageEntry>> dayHistoryForBillingCycle(); // last 30 days of activeIfa
    std::optional<std::vector<DayUsageEntry>> recentDayHistory(const QuovanIfaModel* ifa); // last 5 days

    // True once a reading of this process has listed the interface.
    bool cellSeen() const { return interfaceListed(deviceIfa_->edge3G()); }
    bool wifiSeen() const { return interfaceListed(deviceIfa_->WIFI()); }

    QuovanIfaModel& cell() { return *cell_; }
    QuovanIfaModel& wifi() { return *wifi_; }
    QuovanCounterModel& counters() { return *counters_; }
    QuovanIfaModel* activeIfa() const { return activeIfa_; }
    void setActiveIfa(QuovanIfaModel* ifa) { activeIfa_ = ifa; }
    std::shared_ptr<QuovanActiveView> activeView() const { return activeView_; }
    void setActiveView(std::shared_ptr<QuovanActiveView> view) { activeView_ = std::move(view); }
    QDateTime rebootDate() const { return rebootDate_; } // invalid: not known
    const VazInterfaceData& deviceIfa() const { return *deviceIfa_; }
    const QTimer& timer() const { return timer_; }

private:
    // One sample; true when it was the start's first good reading, whose
    // "History" row it wrote.
    bool sample();
    std::vector<ManagedObjectPtr> fetchHistory(bool ascending);
    void purgeHistory();
    void save();

    std::unique_ptr<VazInterfaceData> deviceIfa_;
    QDateTime rebootDate_;
    std::shared_ptr<ManagedObjectContext> context_;
    std::unique_ptr<QuovanIfaModel> cell_;
    std::unique_ptr<QuovanIfaModel> wifi_;
    std::unique_ptr<QuovanCounterModel> counters_;
    QTimer timer_;
    QuovanIfaModel* activeIfa_ = nullptr;
    std::shared_ptr<QuovanActiveView> activeView_;
    int ifaDateSame_ = -1;
    struct DayHistoryCache {
        std::vector<DayUsageEntry> list;
        QDateTime builtAt; // invalid: nothing cached
        // The last days alone, read from the rows of those days.
        std::vector<DayUsageEntry> recent;
        QDateTime recentBuiltAt;
    };
    void buildRecentDayHistories(size_t days);
    DayHistoryCache historyCell_, historyWifi_;
    bool haveReading_ = false; // the reader has delivered one good reading
};

} // namespace quovan
