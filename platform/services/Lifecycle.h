#pragma once
// The application's lifecycle on a desktop: active while its window is the
// active one, inactive when another window is, in the background while its
// window is hidden or minimised (and on the way out), terminated when it
// quits. A timer stands in for background fetches, in every state while the
// program runs (a desktop window can stay shown for days, and the day history
// is built from the fetches' rows): a phone grants them far less often than
// the minimum interval asked for, and the desktop grants one at every
// 15-minute mark of the local clock (or at marks of the asked interval when
// that is longer), timed on the injectable clock.
#include <QDateTime>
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

    // The shortest wait between fetches the desktop grants.
    static constexpr double desktopFetchPeriod = 15 * 60;

    // The least seconds between fetches; negative: none.
    void setMinimumBackgroundFetchInterval(double seconds);
    double minimumBackgroundFetchInterval() const { return fetchInterval_; }
    // Seconds between fetches: the asked minimum, at least desktopFetchPeriod.
    double fetchPeriod() const;
    // The first mark of the period strictly after the moment, counted from
    // local midnight; invalid when no fetches are asked for.
    QDateTime nextFetchMark(const QDateTime& after) const;
    QDateTime nextFetch() const { return nextFetch_; }
    bool isFetchTimerRunning() const { return fetchTimer_.isActive(); }
    // Performs the fetch when its time has come on the clock and sets the
    // next; the timer calls it, tests call it after moving the clock.
    void fetchIfDue();
    // Tests: back to not running, without telling anyone.
    void resetForTesting()
    {
        fetchTimer_.stop();
        nextFetch_ = QDateTime();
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
    void armFetchTimer();
    State state_ = State::NotRunning;
    double fetchInterval_ = fetchIntervalNever;
    QDateTime nextFetch_; // invalid: no fetch planned
    QTimer fetchTimer_;
};

} // namespace quovan
