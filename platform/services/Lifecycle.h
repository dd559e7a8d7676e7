#pragma once
// The application's lifecycle on a desktop: active while its window is the
// active one, inactive when another window is, in the background while its
// window is hidden or minimised (and on the way out), terminated when it
// quits. While in the background a timer stands in for background fetches,
// at the minimum interval the application asked for.
#include <QObject>
#include <QTimer>

namespace quovan {

class ApplicationLifecycle : public QObject {
    Q_OBJECT
public:
    enum class State { NotRunning, Inactive, Active, Background };
    // The platform's values: never fetch, and the smallest interval.
    static constexpr double fetchIntervalNever = -1;
    static constexpr double fetchIntervalMinimum = 0;

    explicit ApplicationLifecycle(QObject* parent = nullptr);
    State state() const { return state_; }

    // Inputs, from the window and the application object.
    void launched();          // NotRunning -> Inactive
    void windowActivated();   // -> Active (through willEnterForeground when in the background)
    void windowDeactivated(); // Active -> Inactive
    void windowHidden();      // -> Background (through willResignActive when active)
    void quitting();          // -> Background (when not yet), then willTerminate

    // Seconds between fetches while in the background; negative: none.
    // Values below 1 second count as 1 second.
    void setMinimumBackgroundFetchInterval(double seconds);
    double minimumBackgroundFetchInterval() const { return fetchInterval_; }
    bool isFetchTimerRunning() const { return fetchTimer_.isActive(); }
    // Tests: back to not running, without telling anyone.
    void resetForTesting()
    {
        fetchTimer_.stop();
        state_ = State::NotRunning;
    }

Q_SIGNALS:
    void willResignActive();
    void didEnterBackground();
    void willEnterForeground();
    void didBecomeActive();
    void willTerminate();
    void performFetch();

private:
    void updateFetchTimer();
    State state_ = State::NotRunning;
    double fetchInterval_ = fetchIntervalNever;
    QTimer fetchTimer_;
};

} // namespace quovan
