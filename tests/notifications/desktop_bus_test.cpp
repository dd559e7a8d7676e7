// Delivery to the desktop over a session bus of the test's own.
#include "platform/services/NotificationCenter.h"
#include "tests/support/PrivateDbus.h"
#include "tests/support/ScopedEnv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Stands in for the desktop's notification service and its launcher.
class FakeDesktop : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList bodies;
    QList<QVariantMap> badges;

public Q_SLOTS:
    QStringList GetCapabilities() { return {"body", "body-markup"}; }
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body, const QStringList&,
                const QVariantMap&, int)
    {
        bodies << body;
        return uint(bodies.size());
    }
    void launcherUpdate(const QString& app, const QVariantMap& properties)
    {
        if (app == "application://quovan.desktop")
            badges << properties;
    }
};

TEST(DesktopBusTest, NotificationsAndBadgeReachTheSessionBus)
{
    PrivateDbus daemon;
    if (!daemon.installed())
        GTEST_SKIP() << "dbus-daemon is not available";
    const QByteArray address = daemon.address().toUtf8();
    ASSERT_FALSE(address.isEmpty()) << "the private bus did not start";
    ScopedEnv sessionBus("DBUS_SESSION_BUS_ADDRESS", address);

    FakeDesktop desktop;
    {
        QDBusConnection fake = QDBusConnection::connectToBus(QString::fromUtf8(address), "fake-desktop");
        ASSERT_TRUE(fake.isConnected());
        ASSERT_TRUE(fake.registerService("org.freedesktop.Notifications"));
        ASSERT_TRUE(fake.registerObject("/org/freedesktop/Notifications", &desktop, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(fake.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &desktop,
                                 SLOT(launcherUpdate(QString, QVariantMap))));

        NotificationCenter::resetSharedForTesting(true);
        NotificationCenter& centre = NotificationCenter::shared();
        centre.presentLocalNotificationNow({"Quota <b>80%</b> & more", "Open", QDateTime(), std::nullopt});
        centre.setApplicationIconBadgeNumber(7);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop.bodies.isEmpty() && !desktop.badges.isEmpty(); }, 10000));
        // Plain text: the markup characters are shown, not obeyed.
        EXPECT_EQ(desktop.bodies, QStringList({"Quota &lt;b&gt;80%&lt;/b&gt; &amp; more"}));
        ASSERT_EQ(desktop.badges.size(), 1);
        EXPECT_EQ(desktop.badges[0].value("count").toLongLong(), 7);
        EXPECT_EQ(desktop.badges[0].value("count-visible").toBool(), true);
        NotificationCenter::resetSharedForTesting();
    }
    QDBusConnection::disconnectFromBus("fake-desktop");
}

} // namespace
} // namespace quovan

#include "desktop_bus_test.moc"
