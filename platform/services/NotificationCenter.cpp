#include "platform/services/NotificationCenter.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/LaunchWrites.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <mutex>

namespace quovan {

namespace {

const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
// A long timer would miss a wall-clock step (suspend, time set by hand):
// look again at least this often.
constexpr qint64 kMaxWaitMs = 60 * 1000;

std::mutex g_sharedMutex;
std::unique_ptr<NotificationCenter> g_shared;
bool g_useBus = true;

QString wallClockText(const QDateTime& moment, const QTimeZone& zone)
{
    return moment.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString escapedMarkup(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

} // namespace

struct NotificationCenter::Impl {
    struct Scheduled {
        QByteArray handle;
        LocalNotification notification;
        QString wallClock; // with a zone: the fire date as that zone's wall-clock time
    };

    QString path;
    bool useBus = false;
    std::optional<bool> bodyMarkup; // the desktop's answer, once known
    std::vector<Scheduled> scheduled;
    std::vector<LocalNotification> delivered;
    std::function<void(const LocalNotification&)> handler;
    int badge = 0;
    QTimer timer;

    // When a scheduled notification is due: a wall-clock time follows its
    // zone's offset changes, a plain fire date is a fixed moment.
    static QDateTime dueMoment(const Scheduled& s)
    {
        const LocalNotification& n = s.notification;
        if (n.fireTimeZone && n.fireTimeZone->isValid() && !s.wallClock.isEmpty()) {
            const QDateTime wall = QDateTime::fromString(s.wallClock, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            if (wall.isValid())
                return Calendar::wallClockMoment(wall.date(), wall.time(), *n.fireTimeZone);
        }
        return n.fireDate;
    }

    void load()
    {
        if (!QFileInfo::exists(path))
            return;
        QString error;
        const auto root = readPlistFile(path, &error);
        if (!root || root->typeId() != QMetaType::QVariantMap) {
            systemLog(QStringLiteral("notifications: %1; kept as %2.bad")
                          .arg(root ? QStringLiteral("the top level is not a dictionary") : error, path));
            keepBadFileAside(path);
            return;
        }
        const QVariantMap map = root->toMap();
        badge = int(map.value(QStringLiteral("Badge")).toLongLong());
        for (const QVariant& item : map.value(QStringLiteral("Scheduled")).toList()) {
            const QVariantMap entry = item.toMap();
            Scheduled s;
            s.handle = entry.value(QStringLiteral("handle")).toString().toLatin1();
            s.notification.alertBody = entry.value(QStringLiteral("alertBody")).toString();
            s.notification.alertAction = entry.value(QStringLiteral("alertAction")).toString();
            s.notification.fireDate = entry.value(QStringLiteral("fireDate")).toDateTime();
            const QByteArray zone = entry.value(QStringLiteral("fireTimeZone")).toString().toLatin1();
            if (!zone.isEmpty() && QTimeZone(zone).isValid())
                s.notification.fireTimeZone = QTimeZone(zone);
            s.wallClock = entry.value(QStringLiteral("wallClock")).toString();
            s.notification.identifier = entry.value(QStringLiteral("identifier")).toString();
            if (s.handle.isEmpty() || !s.notification.fireDate.isValid()) {
                systemLog(QStringLiteral("notifications: skipped an unreadable entry in %1").arg(path));
                continue;
            }
            scheduled.push_back(std::move(s));
        }
    }

    bool saveQueued = false;

    ~Impl()
    {
        if (saveQueued)
            write();
    }

    // At once, or while the program launches at the event loop's next pass.
    void save()
    {
        if (!LaunchWrites::held()) {
            write();
            return;
        }
        if (saveQueued || !QCoreApplication::instance())
            return;
        saveQueued = true;
        QTimer::singleShot(0, &timer, [this] { write(); });
    }

    void write()
    {
        saveQueued = false;
        QVariantList list;
        for (const Scheduled& s : scheduled) {
            QVariantMap entry{{QStringLiteral("handle"), QString::fromLatin1(s.handle)},
                              {QStringLiteral("alertBody"), s.notification.alertBody},
                              {QStringLiteral("alertAction"), s.notification.alertAction},
                              {QStringLiteral("fireDate"), s.notification.fireDate}};
            if (!s.notification.identifier.isEmpty())
                entry.insert(QStringLiteral("identifier"), s.notification.identifier);
            if (s.notification.fireTimeZone) {
                entry.insert(QStringLiteral("fireTimeZone"), QString::fromLatin1(s.notification.fireTimeZone->id()));
                entry.insert(QStringLiteral("wallClock"), s.wallClock);
            }
            list << entry;
        }
        QString error;
        if (!writePlistFile(path, QVariantMap{{QStringLiteral("Scheduled"), list}, {QStringLiteral("Badge"), qint64(badge)}},
                            &error))
            systemLog(QStringLiteral("notifications: %1").arg(error));
    }

    void arm()
    {
        if (scheduled.empty()) {
            timer.stop();
            return;
        }
        const QDateTime now = Clock::now();
        qint64 wait = kMaxWaitMs;
        for (const Scheduled& s : scheduled)
            wait = std::min(wait, std::max<qint64>(0, now.msecsTo(dueMoment(s))));
        timer.start(int(wait));
    }

    void queryCapabilities()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        const QDBusMessage call = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                                 kNotificationsService, QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &timer);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &timer, [this](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<QStringList> reply = *w;
            if (reply.isValid())
                bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
            w->deleteLater();
        });
    }

    void sendToDesktop(const LocalNotification& n)
    {
        if (!useBus)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        // The body is plain text; where the desktop reads markup, escape it.
        const QString body = bodyMarkup.value_or(true) ? escapedMarkup(n.alertBody) : n.alertBody;
        QDBusMessage call = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                           kNotificationsService, QStringLiteral("Notify"));
        const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("quovan")
                                                                          : QCoreApplication::applicationName();
        call << app << uint(0) << QString() << app << body << QStringList() << QVariantMap() << int(-1);
        bus.asyncCall(call); // no service: the error reply is dropped
    }

    void sendBadge()
    {
        if (!useBus)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/quovan"),
                                                         QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                         QStringLiteral("Update"));
        signal << QStringLiteral("application://quovan.desktop")
               << QVariantMap{{QStringLiteral("count"), qint64(badge)}, {QStringLiteral("count-visible"), badge > 0}};
        bus.send(signal);
    }

    void deliver(const LocalNotification& n)
    {
        delivered.push_back(n);
        sendToDesktop(n);
        // Later, from the loop: the caller may be in the middle of work the
        // handler would start again (a sample that raises an alert).
        auto run = [this, n] {
            if (handler)
                handler(n);
        };
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(&timer, run, Qt::QueuedConnection);
        else
            run();
    }
};

NotificationCenter::NotificationCenter() : d(std::make_unique<Impl>())
{
    d->path = dataDirectory() + QStringLiteral("/notifications.plist");
    d->useBus = g_useBus;
    d->timer.setSingleShot(true);
    if (auto* app = QCoreApplication::instance())
        d->timer.moveToThread(app->thread());
    QObject::connect(&d->timer, &QTimer::timeout, [this] { deliverDueNotifications(); });
    d->load();
    if (d->useBus) {
        d->queryCapabilities();
        if (d->badge != 0)
            d->sendBadge();
    }
    d->arm();
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::shared()
{
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) {
        g_shared.reset(new NotificationCenter());
        // Its timer and bus calls must end while the application still exists.
        static bool routineAdded = false;
        if (!routineAdded && QCoreApplication::instance()) {
            routineAdded = true;
            qAddPostRoutine([] {
                std::lock_guard lock(g_sharedMutex);
                g_shared.reset();
            });
        }
    }
    return *g_shared;
}

void NotificationCenter::resetSharedForTesting(bool withSessionBus)
{
    std::lock_guard lock(g_sharedMutex);
    g_shared.reset();
    g_useBus = withSessionBus;
}

QByteArray NotificationCenter::scheduleLocalNotification(const LocalNotification& n)
{
    const QByteArray handle = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    if (!n.fireDate.isValid()) {
        presentLocalNotificationNow(n);
        return handle;
    }
    if (!n.identifier.isEmpty())
        std::erase_if(d->scheduled, [&](const Impl::Scheduled& s) { return s.notification.identifier == n.identifier; });
    Impl::Scheduled s{handle, n, QString()};
    if (n.fireTimeZone && n.fireTimeZone->isValid())
        s.wallClock = wallClockText(n.fireDate, *n.fireTimeZone);
    d->scheduled.push_back(std::move(s));
    d->save();
    d->arm();
    return handle;
}

void NotificationCenter::presentLocalNotificationNow(const LocalNotification& n)
{
    d->deliver(n);
}

void NotificationCenter::cancelLocalNotification(const QByteArray& handle)
{
    auto& list = d->scheduled;
    const auto end = std::remove_if(list.begin(), list.end(), [&](const Impl::Scheduled& s) { return s.handle == handle; });
    if (end == list.end())
        return;
    list.erase(end, list.end());
    d->save();
    d->arm();
}

void NotificationCenter::cancelLocalNotifications(const std::function<bool(const LocalNotification&)>& match)
{
    if (std::erase_if(d->scheduled, [&](const Impl::Scheduled& s) { return match(s.notification); }) == 0)
        return;
    d->save();
    d->arm();
}

std::vector<std::pair<QByteArray, LocalNotification>> NotificationCenter::scheduledLocalNotifications() const
{
    std::vector<std::pair<QByteArray, LocalNotification>> out;
    for (const Impl::Scheduled& s : d->scheduled)
        out.emplace_back(s.handle, s.notification);
    return out;
}

void NotificationCenter::deliverDueNotifications()
{
    const QDateTime now = Clock::now();
    std::vector<Impl::Scheduled> due;
    auto& list = d->scheduled;
    for (auto it = list.begin(); it != list.end();) {
        if (Impl::dueMoment(*it) <= now) {
            due.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    if (!due.empty()) {
        // Off the list (and the file) before delivery, so none comes twice.
        d->save();
        std::stable_sort(due.begin(), due.end(), [](const Impl::Scheduled& a, const Impl::Scheduled& b) {
            return Impl::dueMoment(a) < Impl::dueMoment(b);
        });
        for (const Impl::Scheduled& s : due)
            d->deliver(s.notification);
    }
    d->arm();
}

void NotificationCenter::setDeliveryHandler(std::function<void(const LocalNotification&)> handler)
{
    d->handler = std::move(handler);
}

const std::vector<LocalNotification>& NotificationCenter::deliveredLocalNotifications() const
{
    return d->delivered;
}

void NotificationCenter::setApplicationIconBadgeNumber(int number)
{
    if (number == d->badge)
        return;
    d->badge = number;
    d->save();
    d->sendBadge();
}

int NotificationCenter::applicationIconBadgeNumber() const
{
    return d->badge;
}

} // namespace quovan
