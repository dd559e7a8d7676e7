#include "platform/services/NotificationCenter.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/LaunchWrites.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

QStringList g_log;
void captureLog(const QString& line) { g_log << line; }

const QDateTime kStart(QDate(2026, 12, 19), QTime(10, 0), QTimeZone::utc());

LocalNotification at(const QString& body, const QDateTime& when, std::optional<QTimeZone> zone = std::nullopt)
{
    return LocalNotification{body, QStringLiteral("Open"), when, zone};
}

QStringList bodies(const std::vector<LocalNotification>& list)
{
    QStringList out;
    for (const auto& n : list)
        out << n.alertBody;
    return out;
}

class NotificationCenterTest : public ::testing::Test {
protected:
    QStringList handled;

    static QString file() { return dataDirectory() + "/notifications.plist"; }

    void SetUp() override
    {
        QFile::remove(file());
        QFile::remove(file() + ".bad");
        g_log.clear();
        setLogSinkForTesting(captureLog);
        Clock::setFixedNowForTesting(kStart);
        restart();
    }
    void TearDown() override
    {
        NotificationCenter::resetSharedForTesting();
        // A notification still scheduled would fire in the next centre made from the file.
        QFile::remove(file());
        QFile::remove(file() + ".bad");
        Clock::setNowForTesting({});
        setLogSinkForTesting(nullptr);
    }
    // A new run of the program: a fresh centre from the file, with a handler.
    NotificationCenter& restart()
    {
        NotificationCenter::resetSharedForTesting();
        NotificationCenter& centre = NotificationCenter::shared();
        centre.setDeliveryHandler([this](const LocalNotification& n) { handled << n.alertBody; });
        return centre;
    }
};

TEST_F(NotificationCenterTest, ImmediateNotificationsAreDeliveredAndHandledFromTheLoop)
{
    NotificationCenter& centre = NotificationCenter::shared();
    const QString body = "100% of 2 GB used: %@ %d <b>&amp;</b>";
    centre.presentLocalNotificationNow(at(body, QDateTime()));
    const QByteArray handle = centre.scheduleLocalNotification(at("no date", QDateTime()));
    EXPECT_FALSE(handle.isEmpty());
    EXPECT_TRUE(centre.scheduledLocalNotifications().empty());
    EXPECT_EQ(bodies(centre.deliveredLocalNotifications()), QStringList({body, "no date"}));
    // Never inside the caller: the handler runs from the event loop.
    EXPECT_TRUE(handled.isEmpty());
    runLoopOnePass();
    EXPECT_EQ(handled, QStringList({body, "no date"}));
}

TEST_F(NotificationCenterTest, ScheduledNotificationsArriveWhenTheirTimeComes)
{
    NotificationCenter& centre = NotificationCenter::shared();
    const QByteArray later = centre.scheduleLocalNotification(at("later", kStart.addSecs(3600)));
    const QByteArray sooner = centre.scheduleLocalNotification(at("sooner", kStart.addSecs(300)));
    EXPECT_NE(later, sooner);
    ASSERT_EQ(centre.scheduledLocalNotifications().size(), 2u);

    centre.deliverDueNotifications();
    EXPECT_TRUE(centre.deliveredLocalNotifications().empty());

    Clock::setFixedNowForTesting(kStart.addSecs(300));
    centre.deliverDueNotifications();
    EXPECT_EQ(bodies(centre.deliveredLocalNotifications()), QStringList({"sooner"}));
    ASSERT_EQ(centre.scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(centre.scheduledLocalNotifications().front().first, later);

    // A past fire date, or a jump of the clock, delivers at once, in time order.
    centre.scheduleLocalNotification(at("overdue", kStart.addSecs(-60)));
    Clock::setFixedNowForTesting(kStart.addDays(1));
    centre.deliverDueNotifications();
    EXPECT_EQ(bodies(centre.deliveredLocalNotifications()), QStringList({"sooner", "overdue", "later"}));
    EXPECT_TRUE(centre.scheduledLocalNotifications().empty());
    runLoopOnePass();
    EXPECT_EQ(handled, QStringList({"sooner", "overdue", "later"}));
}

TEST_F(NotificationCenterTest, TheTimerDeliversWithoutBeingAsked)
{
    const QDateTime realStart = QDateTime::currentDateTimeUtc();
    Clock::setNowForTesting([realStart] { return kStart.addMSecs(realStart.msecsTo(QDateTime::currentDateTimeUtc())); });
    NotificationCenter& centre = NotificationCenter::shared();
    centre.scheduleLocalNotification(at("soon", kStart.addMSecs(150)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !handled.isEmpty(); }, 10000));
    EXPECT_EQ(handled, QStringList({"soon"}));
}

TEST_F(NotificationCenterTest, CancelRemovesOnlyThatNotification)
{
    NotificationCenter& centre = NotificationCenter::shared();
    const QByteArray a = centre.scheduleLocalNotification(at("a", kStart.addSecs(60)));
    centre.scheduleLocalNotification(at("b", kStart.addSecs(60)));
    centre.cancelLocalNotification(a);
    centre.cancelLocalNotification("no such handle");
    centre.cancelLocalNotification(QByteArray());
    ASSERT_EQ(centre.scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(centre.scheduledLocalNotifications().front().second.alertBody, "b");

    Clock::setFixedNowForTesting(kStart.addSecs(60));
    restart().deliverDueNotifications(); // the cancel was kept too
    EXPECT_EQ(bodies(NotificationCenter::shared().deliveredLocalNotifications()), QStringList({"b"}));
}

TEST_F(NotificationCenterTest, ScheduledNotificationsAndTheBadgeSurviveARestart)
{
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime nine = Calendar::wallClockMoment(QDate(2027, 3, 28), QTime(9, 0), berlin);
    QByteArray first, second;
    {
        NotificationCenter& centre = NotificationCenter::shared();
        first = centre.scheduleLocalNotification(at("Cycle resets <today> & 5%", kStart.addSecs(90)));
        second = centre.scheduleLocalNotification(at("Berlin nine", nine, berlin));
        centre.setApplicationIconBadgeNumber(42);
    }
    NotificationCenter& centre = restart();
    EXPECT_EQ(centre.applicationIconBadgeNumber(), 42);
    const auto list = centre.scheduledLocalNotifications();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, first);
    EXPECT_EQ(list[0].second.alertBody, "Cycle resets <today> & 5%");
    EXPECT_EQ(list[0].second.alertAction, "Open");
    EXPECT_EQ(list[0].second.fireDate, kStart.addSecs(90));
    EXPECT_FALSE(list[0].second.fireTimeZone);
    EXPECT_EQ(list[1].first, second);
    ASSERT_TRUE(list[1].second.fireTimeZone);
    EXPECT_EQ(list[1].second.fireTimeZone->id(), berlin.id());

    // Due while the program was not running: delivered soon after the start.
    Clock::setFixedNowForTesting(nine.addSecs(-1));
    restart();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !handled.isEmpty(); }, 5000));
    EXPECT_EQ(handled, QStringList({"Cycle resets <today> & 5%"}));
    Clock::setFixedNowForTesting(nine);
    NotificationCenter::shared().deliverDueNotifications();
    runLoopOnePass();
    EXPECT_EQ(handled, QStringList({"Cycle resets <today> & 5%", "Berlin nine"}));
    // Delivered ones are gone from the file.
    EXPECT_TRUE(restart().scheduledLocalNotifications().empty());
    EXPECT_EQ(NotificationCenter::shared().applicationIconBadgeNumber(), 42);
}

TEST_F(NotificationCenterTest, ALaunchWritesItsSchedulesOnceAtTheLoopsFirstPass)
{
    {
        const LaunchWrites::Hold launching;
        NotificationCenter& centre = NotificationCenter::shared();
        centre.scheduleLocalNotification(at("Cellular resets", kStart.addDays(3)));
        centre.scheduleLocalNotification(at("Wi-Fi resets", kStart.addDays(4)));
        EXPECT_FALSE(QFile::exists(file())); // the window is not kept waiting for the disk
    }
    runLoopOnePass();
    ASSERT_TRUE(QFile::exists(file()));
    std::vector<LocalNotification> kept;
    for (const auto& scheduled : restart().scheduledLocalNotifications())
        kept.push_back(scheduled.second);
    EXPECT_EQ(bodies(kept), QStringList({"Cellular resets", "Wi-Fi resets"}));
    {
        const LaunchWrites::Hold quitEarly;
        NotificationCenter::shared().setApplicationIconBadgeNumber(7);
    } // a quit before the loop ran still writes
    EXPECT_EQ(restart().applicationIconBadgeNumber(), 7);
}

TEST_F(NotificationCenterTest, AnIdentifierReplacesItsPendingNotificationAcrossRestarts)
{
    LocalNotification reset = at("Reset", kStart.addSecs(3600));
    reset.identifier = "reset cell";
    LocalNotification other = at("Reset", kStart.addSecs(3600));
    other.identifier = "reset wifi";
    for (int start = 0; start < 3; ++start) {
        NotificationCenter& centre = restart();
        centre.scheduleLocalNotification(reset);
        centre.scheduleLocalNotification(other);
        centre.scheduleLocalNotification(at("Plain", kStart.addSecs(60)));
    }
    reset.fireDate = kStart.addSecs(7200); // a changed date
    restart().scheduleLocalNotification(reset);
    auto list = restart().scheduledLocalNotifications();
    QStringList ids;
    for (const auto& [handle, n] : list)
        ids << n.identifier;
    EXPECT_EQ(ids, QStringList({"", "", "reset wifi", "", "reset cell"})) << "one of each identifier, the newest last";
    EXPECT_EQ(list[4].second.fireDate, kStart.addSecs(7200));

    NotificationCenter::shared().cancelLocalNotifications([](const LocalNotification& n) { return n.identifier.isEmpty(); });
    list = restart().scheduledLocalNotifications();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].second.identifier, "reset wifi");
}

TEST_F(NotificationCenterTest, AnUnreadableFileIsKeptAsideAndTheCentreStartsEmpty)
{
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<plist><dict><key>Scheduled</key><array><dict>");
    }
    NotificationCenter& centre = restart();
    EXPECT_TRUE(centre.scheduledLocalNotifications().empty());
    EXPECT_FALSE(g_log.isEmpty());
    EXPECT_TRUE(QFile::exists(file() + ".bad"));
    centre.scheduleLocalNotification(at("fresh", kStart.addSecs(60)));
    EXPECT_EQ(restart().scheduledLocalNotifications().size(), 1u);
}

} // namespace
} // namespace quovan
