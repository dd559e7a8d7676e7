#pragma once
// Local notifications and the icon badge.
//
// Scheduled notifications are kept in Documents/.. (the data folder) so that
// they survive restarts of the program; a due one is delivered through the
// desktop's notification service (D-Bus org.freedesktop.Notifications) when
// it is there, and, while the application runs, to the delivery handler
// (the application shows it as an alert). The badge is the launcher entry
// count (D-Bus com.canonical.Unity.LauncherEntry) and is readable back.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quovan {

struct LocalNotification {
    QString alertBody;   // shown as plain text, never used as a format
    QString alertAction; // e.g. "Open", "Update"
    // Invalid: deliver at once. With a fireTimeZone the fire date is wall-clock
    // time in that zone (it follows the zone's offset changes); without, an absolute moment.
    QDateTime fireDate;
    std::optional<QTimeZone> fireTimeZone;
    // Not empty: scheduling replaces the pending notification of the same
    // identifier (kept across restarts), so a repeated schedule leaves one.
    QString identifier = QString();
};

class NotificationCenter {
public:
    static NotificationCenter& shared();
    // Tests: a fresh centre (reloads its file), no D-Bus unless asked for
    // (a test that runs its own session bus).
    static void resetSharedForTesting(bool withSessionBus = false);

    // Delivers at once (fireDate invalid) or schedules; returns the handle
    // that cancel() takes back (non-empty).
    QByteArray scheduleLocalNotification(const LocalNotification& n);
    void presentLocalNotificationNow(const LocalNotification& n);
    void cancelLocalNotification(const QByteArray& handle);
    // Cancels every scheduled notification the predicate picks.
    void cancelLocalNotifications(const std::function<bool(const LocalNotification&)>& match);
    std::vector<std::pair<QByteArray, LocalNotification>> scheduledLocalNotifications() const;
    // Delivers every scheduled notification whose time has come. A timer calls
    // it; tests call it after moving the injected clock.
    void deliverDueNotifications();

    // Called on the main thread for each notification delivered while the program runs.
    void setDeliveryHandler(std::function<void(const LocalNotification&)> handler);
    // Every notification delivered so far in this process (tests read it).
    const std::vector<LocalNotification>& deliveredLocalNotifications() const;

    void setApplicationIconBadgeNumber(int number);
    int applicationIconBadgeNumber() const;

    ~NotificationCenter();

private:
    NotificationCenter();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quovan
