#pragma once
// The usage-analytics client: screen views and events, queued and handed to
// a dispatcher every dispatch interval. The tracking identifier is a setting
// ("Analytics Tracking ID"); it is never logged and never shown.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace quovan {

struct AnalyticsHit {
    enum class Type { ScreenView, Event, Exception };
    Type type = Type::ScreenView;
    QString screenName;
    QString category, action, label;
    qint64 value = 0;
    QDateTime time;
    QString trackingId; // for the dispatcher only
};

class AnalyticsTracker {
public:
    explicit AnalyticsTracker(QString trackingId) : trackingId_(std::move(trackingId)) {}
    // Kept for the dispatcher only.
    const QString& trackingId() const { return trackingId_; }
    void setScreenName(const QString& name) { screenName_ = name; }
    QString screenName() const { return screenName_; }
    // A view of the screen set with setScreenName (or of the name given).
    void sendView(const QString& screenName = QString());
    void sendEvent(const QString& category, const QString& action, const QString& label, qint64 value = 0);

private:
    QString trackingId_;
    QString screenName_;
};

class Analytics : public QObject {
    Q_OBJECT
public:
    static Analytics& sharedInstance();
    static QString trackingIdSettingKey() { return QStringLiteral("Analytics Tracking ID"); }

    void setTrackUncaughtExceptions(bool track);
    bool tracksUncaughtExceptions() const { return trackExceptions_; }
    void setDispatchInterval(double seconds);
    double dispatchInterval() const { return interval_; }
    // The first tracker made is the default one.
    std::shared_ptr<AnalyticsTracker> trackerWithTrackingId(const QString& trackingId);
    std::shared_ptr<AnalyticsTracker> defaultTracker() const { return default_; }
    // Opted out: hits are dropped.
    void setOptOut(bool optOut) { optOut_ = optOut; }

    // Where queued hits go at each dispatch (the default drops them).
    using Dispatcher = std::function<void(const std::vector<AnalyticsHit>& hits)>;
    void setDispatcher(Dispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }
    const std::vector<AnalyticsHit>& pendingHits() const { return pending_; }
    void dispatch();

    void record(AnalyticsTracker& tracker, AnalyticsHit hit);
    // Tests: no trackers, no hits, defaults.
    void resetForTesting();

private:
    Analytics();
    bool trackExceptions_ = false;
    double interval_ = 120;
    bool optOut_ = false;
    std::shared_ptr<AnalyticsTracker> default_;
    std::vector<std::shared_ptr<AnalyticsTracker>> trackers_;
    std::vector<AnalyticsHit> pending_;
    Dispatcher dispatcher_;
    QTimer timer_;
};

} // namespace quovan
