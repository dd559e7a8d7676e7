#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpConnection.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/engine/TarvikGetStats.h"
#include "tests/support/http/HttpStandIn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

using namespace quovan;

namespace {

struct StatsSink : TarvikGetStatsDelegate {
    QList<std::optional<QVariantMap>> global, nearby;
    void setGlobalStats(const std::optional<QVariantMap>& s) override { global.append(s); }
    void setNearbyStats(const std::optional<QVariantMap>& s) override { nearby.append(s); }
};

void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class StatsRequesterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        UserDefaults::standard().setObject(server.baseUrl(), SpeedTestSettings::kServiceAddressKey);
        stats.setDelegate(&sink);
    }
    HttpStandIn server;
    StatsSink sink;
    TarvikGetStats stats;
};

} // namespace

TEST_F(StatsRequesterTest, AsksForTheInterfaceAndEscapesTheServer)
{
    server.setRoute("/user-results/globalstats.php", HttpStandInRoute::json(R"({"avg_ping":31.5})"));
    server.setRoute("/user-results/nearbystats.php", HttpStandInRoute::json(R"({"tests":4})"));
    stats.getGlobalStatsForIfa(3, "Carrier");
    stats.getNearbyStatsForIfa(2, "ndt a&b=c.example", "Home");
    ASSERT_TRUE(server.waitForRequests(2));
    spin(100);

    const auto global = server.requestsTo("/user-results/globalstats.php");
    ASSERT_EQ(global.size(), 1);
    EXPECT_EQ(global[0].target, "/user-results/globalstats.php?interface=cell");
    const auto nearby = server.requestsTo("/user-results/nearbystats.php");
    ASSERT_EQ(nearby.size(), 1);
    EXPECT_EQ(nearby[0].query.queryItemValue("interface"), "wifi");
    EXPECT_EQ(nearby[0].query.queryItemValue("server", QUrl::FullyDecoded), "ndt a&b=c.example");
    EXPECT_FALSE(nearby[0].query.hasQueryItem("b")) << "the server text must not add parameters";

    ASSERT_EQ(sink.global.size(), 1);
    ASSERT_TRUE(sink.global[0].has_value());
    EXPECT_DOUBLE_EQ(sink.global[0]->value("avg_ping").toDouble(), 31.5);
    ASSERT_EQ(sink.nearby.size(), 1);
    EXPECT_EQ(sink.nearby[0]->value("tests").toInt(), 4);
    EXPECT_EQ(TarvikGetStats::interfaceText(0), "cell");
}

TEST_F(StatsRequesterTest, RepliesOverTheCapOrTheDeadlineReachTheDelegateAsNothing)
{
    HttpConnection::setTotalTimeoutMsForTesting(800);
    server.setRoute("/user-results/globalstats.php", HttpStandInRoute::streamed(qint64(2) << 30));
    server.setRoute("/user-results/nearbystats.php", HttpStandInRoute::trickle(200));
    stats.getGlobalStatsForIfa(2, QString());
    stats.getNearbyStatsForIfa(2, "x", QString());
    QDeadlineTimer deadline(3000);
    while ((sink.global.isEmpty() || sink.nearby.isEmpty()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    HttpConnection::setTotalTimeoutMsForTesting(0);
    ASSERT_EQ(sink.global.size(), 1);
    EXPECT_FALSE(sink.global[0].has_value());
    ASSERT_EQ(sink.nearby.size(), 1);
    EXPECT_FALSE(sink.nearby[0].has_value());
}

TEST_F(StatsRequesterTest, RefusalsReachTheDelegateAsNothingAndOddRepliesAreDropped)
{
    server.setRoute("/user-results/globalstats.php", HttpStandInRoute::text("<html>busy</html>", 503));
    server.setRoute("/user-results/nearbystats.php", HttpStandInRoute::text("<html>ok</html>", 200));
    stats.getGlobalStatsForIfa(2, QString());
    stats.getNearbyStatsForIfa(2, "x", QString());
    ASSERT_TRUE(server.waitForRequests(2));
    spin(150);
    ASSERT_EQ(sink.global.size(), 1);
    EXPECT_FALSE(sink.global[0].has_value());
    EXPECT_TRUE(sink.nearby.isEmpty()) << "an unparsable 200 reply is dropped silently";

    server.setRoute("/user-results/nearbystats.php", HttpStandInRoute::json("[1,2,3]"));
    stats.getNearbyStatsForIfa(2, "x", QString());
    spin(150);
    EXPECT_TRUE(sink.nearby.isEmpty()) << "JSON that is not an object is dropped";

    UserDefaults::standard().setObject(QString(), SpeedTestSettings::kServiceAddressKey);
    stats.getGlobalStatsForIfa(2, QString());
    spin(100);
    ASSERT_EQ(sink.global.size(), 2) << "no address configured: a failed request";
    EXPECT_FALSE(sink.global[1].has_value());
}
