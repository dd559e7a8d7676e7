#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpConnection.h"
#include "platform/services/CarrierInfo.h"
#include "platform/services/LocationManager.h"
#include "platform/services/WifiInfo.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/engine/TarvikTcpSrvr.h"
#include "tests/locator/FakeInterfaces.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnv.h"
#include "tests/support/http/HttpStandIn.h"
#include "tests/support/QtWarnings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QBuffer>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTcpServer>
#include <gtest/gtest.h>

QUOVAN_FAIL_TESTS_ON_QT_WARNINGS()

using namespace quovan;

namespace {

struct Answers : TarvikTcpSrvrDelegate {
    int found = 0;
    QList<TarvikError> errors;
    void TarvikTcpSrvrFound(TarvikTcpSrvr*) override { ++found; }
    void TarvikTcpSrvrError(TarvikTcpSrvr*, const TarvikError& e) override { errors.append(e); }
    int total() const { return found + int(errors.size()); }
};

QString dataFile(const QString& name)
{
    return sourceDir() + "/tests/data/locator/" + name;
}

void spinUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

enum class Fix { Victoria, None, ServicesOff };

class LocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        UserDefaults::standard().setObject(server.baseUrl(), SpeedTestSettings::kLookupAddressKey);
        UserDefaults::standard().removeObjectForKey(TarvikTcpSrvr::kSelectedServerKey);
        FakeInterfaces::install(FakeInterfaces::Network::Wifi);
        WifiInfo::setSsidSourceForTesting([] { return QString("HomeNet"); });
        CarrierInfo::setSourceForTesting([] { return CarrierFacts{"Carrier X", "310", "026", std::nullopt}; });
        TarvikTcpSrvr::setSiteListPathForTesting(dataFile("sites.plist"));
        LocationManager::setFixTimeoutMsForTesting(300);
        useFix(Fix::Victoria);
    }
    void TearDown() override
    {
        LocationManager::setSourceFactoryForTesting({});
        LocationManager::setFixTimeoutMsForTesting(0);
        TarvikTcpSrvr::setSiteListPathForTesting(QString());
        WifiInfo::setSsidSourceForTesting({});
        CarrierInfo::setSourceForTesting({});
        FakeInterfaces::uninstall();
    }

    static void useFix(Fix fix)
    {
        switch (fix) {
        case Fix::Victoria:
            LocationManager::setSourceFactoryForTesting(
                [](QObject* parent) { return LocationManager::makeNmeaFileSource(dataFile("victoria.nmea"), parent); });
            break;
        case Fix::None: // a source that never gives a fix: the time-out fails it
            LocationManager::setSourceFactoryForTesting([](QObject* parent) {
                auto* silent = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode, parent);
                auto* nothing = new QBuffer(silent);
                nothing->open(QIODevice::ReadOnly);
                silent->setDevice(nothing);
                return silent;
            });
            break;
        case Fix::ServicesOff:
            LocationManager::setSourceFactoryForTesting([](QObject*) { return nullptr; });
            break;
        }
    }

    // Runs one search to its answer.
    void search(TarvikTcpSrvr& locator, Answers& answers)
    {
        locator.setDelegate(&answers);
        const int before = answers.total();
        ASSERT_EQ(locator.locate(), 0);
        spinUntil([&] { return answers.total() > before; });
        ASSERT_EQ(answers.total(), before + 1) << "one answer per search";
    }

    HttpStandIn server;
};

} // namespace

TEST_F(LocatorTest, LookupWithAFixSendsCoordinatesInTheCLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // a comma locale must not leak into URLs
    server.setRoute("/ndt", HttpStandInRoute::json(R"({"fqdn":"ndt.example.test","city":"Victoria","country":"CA"})"));
    TarvikTcpSrvr locator;
    Answers answers;
    search(locator, answers);
    QLocale::setDefault(QLocale::c());

    ASSERT_EQ(answers.found, 1);
    ASSERT_EQ(server.requestsTo("/ndt").size(), 1);
    EXPECT_EQ(server.requestsTo("/ndt")[0].target, "/ndt?format=json&lat=48.500000&lon=-123.250000");
    EXPECT_EQ(locator.serverURL(), "ndt.example.test");
    EXPECT_EQ(locator.serverCity(), "Victoria");
    EXPECT_EQ(locator.serverCountry(), "CA");
    ASSERT_TRUE(locator.currentLoc().has_value());
    EXPECT_NEAR(locator.currentLoc()->latitude(), 48.5, 1e-9);
    EXPECT_EQ(locator.ifa(), 2);
    EXPECT_EQ(locator.netName(), "HomeNet");
}

TEST_F(LocatorTest, LookupWithoutAFixAndOnCellular)
{
    useFix(Fix::None);
    FakeInterfaces::install(FakeInterfaces::Network::Cellular);
    server.setRoute("/ndt", HttpStandInRoute::json(R"({"fqdn":"ndt.example.test"})"));
    TarvikTcpSrvr locator;
    Answers answers;
    search(locator, answers);
    ASSERT_EQ(answers.found, 1);
    EXPECT_EQ(server.requestsTo("/ndt")[0].target, "/ndt?format=json");
    EXPECT_FALSE(locator.currentLoc().has_value());
    EXPECT_EQ(locator.ifa(), 3);
    EXPECT_EQ(locator.netName(), "Carrier X");
    EXPECT_TRUE(locator.serverCity().isNull()) << "the reply named no city";
}

TEST_F(LocatorTest, AReplyNamingNoServerFallsBackToTheNearestSite)
{
    struct Case {
        const char* what;
        HttpStandInRoute reply;
    };
    const Case cases[] = {
        {"HTML error page", HttpStandInRoute::text("<html><body>502 Bad Gateway</body></html>", 502)},
        {"JSON array", HttpStandInRoute::json(R"([{"fqdn":"a.test"}])")},
        {"no fqdn", HttpStandInRoute::json(R"({"city":"Paris"})")},
        {"fqdn a number", HttpStandInRoute::json(R"({"fqdn":42,"city":"Paris"})")},
        {"fqdn empty", HttpStandInRoute::json(R"({"fqdn":""})")},
        {"fqdn null", HttpStandInRoute::json(R"({"fqdn":null})")},
        {"empty body", HttpStandInRoute::json("")},
    };
    for (const Case& c : cases) {
        server.setRoute("/ndt", c.reply);
        TarvikTcpSrvr locator;
        Answers answers;
        search(locator, answers);
        ASSERT_EQ(answers.found, 1) << c.what;
        EXPECT_EQ(locator.serverCity(), "Seattle") << c.what << ": the site nearest to Victoria";
        EXPECT_EQ(locator.serverURL(), "ndt.iupui.mlab1.sea01.measurement-lab.org") << c.what;
    }

    // Sorted by distance, the site without coordinates last.
    TarvikTcpSrvr locator;
    Answers answers;
    search(locator, answers);
    const QVariantList sorted = locator.getServerFromListSorted();
    QStringList sites;
    for (const QVariant& v : sorted)
        sites.append(v.toMap().value("site").toString());
    EXPECT_EQ(sites, (QStringList{"sea01", "lax01", "lga01", "nolocation"}));
    EXPECT_NEAR(sorted[0].toMap().value("distance").toDouble(), 136000, 3000); // Victoria to Seattle airport
    EXPECT_FALSE(sorted[3].toMap().contains("distance"));
}

TEST_F(LocatorTest, WithoutAFixTheFirstSiteInFileOrderIsTaken)
{
    useFix(Fix::None);
    server.setRoute("/ndt", HttpStandInRoute::text("<html>oops</html>", 200));
    TarvikTcpSrvr locator;
    Answers answers;
    search(locator, answers);
    ASSERT_EQ(answers.found, 1);
    EXPECT_EQ(locator.serverCity(), "New York");
    for (const QVariant& v : locator.getServerFromListSorted())
        EXPECT_FALSE(v.toMap().contains("distance"));

    // A site whose code makes no host name is passed over.
    TarvikTcpSrvr::setSiteListPathForTesting(dataFile("sites_bad_code.plist"));
    search(locator, answers);
    ASSERT_EQ(answers.found, 2);
    EXPECT_EQ(locator.serverCity(), "Chicago");
}

TEST_F(LocatorTest, NoServerAnywhereOrNoConnectionIsAnError)
{
    TarvikTcpSrvr::setSiteListPathForTesting(dataFile("no_sites.plist"));
    server.setRoute("/ndt", HttpStandInRoute::text("<html>oops</html>", 500));
    TarvikTcpSrvr locator;
    Answers answers;
    search(locator, answers);
    ASSERT_EQ(answers.errors.size(), 1);
    EXPECT_EQ(answers.errors[0].code, ServerLocatorNoServer);
    EXPECT_EQ(answers.errors[0].domain, kServerLocatorErrorDomain);
    EXPECT_TRUE(answers.errors[0].userInfo.contains("JSONError")) << "the parser's complaint goes along";
    EXPECT_TRUE(locator.serverURL().isNull());

    // A failed connection is an error even with a site list: no fallback.
    TarvikTcpSrvr::setSiteListPathForTesting(dataFile("sites.plist"));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    UserDefaults::standard().setObject(QString("http://127.0.0.1:%1").arg(port), SpeedTestSettings::kLookupAddressKey);
    search(locator, answers);
    ASSERT_EQ(answers.errors.size(), 2);
    EXPECT_EQ(answers.errors[1].code, ServerLocatorConnectionFailed);
    EXPECT_TRUE(locator.serverURL().isNull());

    // So is a lookup that stalls past the time-out.
    HttpConnection::setDefaultTimeoutMsForTesting(200);
    HttpStandInRoute stall;
    stall.stall = true;
    server.setRoute("/ndt", stall);
    UserDefaults::standard().setObject(server.baseUrl(), SpeedTestSettings::kLookupAddressKey);
    search(locator, answers);
    HttpConnection::setDefaultTimeoutMsForTesting(0);
    ASSERT_EQ(answers.errors.size(), 3);
    EXPECT_EQ(answers.errors[2].code, ServerLocatorConnectionFailed);

    // And one that never ends, by size or by time.
    HttpConnection::setTotalTimeoutMsForTesting(1000);
    for (const HttpStandInRoute& hostile : {HttpStandInRoute::endlessBody(), HttpStandInRoute::trickle(300)}) {
        server.setRoute("/ndt", hostile);
        const qsizetype before = answers.errors.size();
        search(locator, answers);
        ASSERT_EQ(answers.errors.size(), before + 1);
        EXPECT_EQ(answers.errors.last().code, ServerLocatorConnectionFailed);
    }
    HttpConnection::setTotalTimeoutMsForTesting(0);
}

TEST_F(LocatorTest, WithoutALookupAddressTheSiteListDecides)
{
    struct Case {
        const char* what;
        Fix fix;
        const char* sites;
        const char* city; // nullptr: error 4
    };
    const Case cases[] = {
        {"with a fix, the nearest site", Fix::Victoria, "sites.plist", "Seattle"},
        {"without a fix, the first site", Fix::None, "sites.plist", "New York"},
        {"no site at all", Fix::Victoria, "no_sites.plist", nullptr},
    };
    for (const QVariant& unset : {QVariant(), QVariant(QString()), QVariant(QString("  "))}) {
        if (unset.isValid())
            UserDefaults::standard().setObject(unset, SpeedTestSettings::kLookupAddressKey);
        else
            UserDefaults::standard().removeObjectForKey(SpeedTestSettings::kLookupAddressKey);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            useFix(c.fix);
            TarvikTcpSrvr::setSiteListPathForTesting(dataFile(c.sites));
            TarvikTcpSrvr locator;
            Answers answers;
            search(locator, answers);
            if (c.city) {
                ASSERT_EQ(answers.found, 1);
                EXPECT_EQ(locator.serverCity(), c.city);
                EXPECT_FALSE(locator.serverURL().isEmpty());
            } else {
                ASSERT_EQ(answers.errors.size(), 1);
                EXPECT_EQ(answers.errors[0].code, ServerLocatorNoServer);
                EXPECT_FALSE(answers.errors[0].userInfo.contains("JSONError"));
            }
        }
    }
    EXPECT_TRUE(server.requests().isEmpty()) << "no look-up service to ask";
}

TEST_F(LocatorTest, ASavedChoiceIsUsedWithoutAnyWebRequest)
{
    {
        TarvikTcpSrvr chooser;
        chooser.saveSelectedServer(QVariantMap{{"site", "lax01"}, {"city", "Los Angeles"}, {"country", "US"}});
        EXPECT_EQ(chooser.serverURL(), "ndt.iupui.mlab1.lax01.measurement-lab.org");
    }
    const auto stored = UserDefaults::standard().dictionaryForKey(TarvikTcpSrvr::kSelectedServerKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("fqdn").toString(), "ndt.iupui.mlab1.lax01.measurement-lab.org");

    for (Fix fix : {Fix::Victoria, Fix::None}) {
        useFix(fix);
        TarvikTcpSrvr locator; // loads the saved choice
        Answers answers;
        search(locator, answers);
        EXPECT_EQ(answers.found, 1);
        EXPECT_EQ(locator.serverCity(), "Los Angeles");
    }
    EXPECT_TRUE(server.requests().isEmpty());

    TarvikTcpSrvr locator;
    locator.resetServer();
    EXPECT_EQ(locator.selectedServer()->value("site").toString(), "lax01") << "a user's choice survives a reset";
    locator.saveSelectedServer(std::nullopt);
    EXPECT_TRUE(locator.serverURL().isNull());
    EXPECT_FALSE(UserDefaults::standard().objectForKey(TarvikTcpSrvr::kSelectedServerKey).isValid());

    // A stored choice that names no host is no choice.
    UserDefaults::standard().setObject(QVariantMap{{"site", "lax01"}, {"fqdn", 7}}, TarvikTcpSrvr::kSelectedServerKey);
    EXPECT_FALSE(TarvikTcpSrvr().selectedServer().has_value());
}

TEST_F(LocatorTest, NoLocationServicesOrNoNetworkEndsAtOnce)
{
    TarvikTcpSrvr locator;
    locator.saveSelectedServer(QVariantMap{{"site", "lax01"}, {"city", "Los Angeles"}});
    TarvikTcpSrvr fresh;
    Answers answers;
    fresh.setDelegate(&answers);
    useFix(Fix::ServicesOff);
    EXPECT_EQ(fresh.locate(), 2) << "even with a saved choice";
    EXPECT_TRUE(fresh.serverURL().isNull());

    useFix(Fix::Victoria);
    FakeInterfaces::install(FakeInterfaces::Network::None);
    EXPECT_EQ(fresh.locate(), 1);
    QCoreApplication::processEvents(); // nothing was started that could answer later
    EXPECT_EQ(answers.total(), 0);
}

TEST_F(LocatorTest, AnEarlierLookupsLateReplyChangesNothing)
{
    HttpStandInRoute slow = HttpStandInRoute::json(R"({"fqdn":"old.example.test","city":"Old"})");
    slow.delayMs = 400;
    server.setRoute("/ndt", slow);
    TarvikTcpSrvr locator;
    Answers answers;
    locator.setDelegate(&answers);
    ASSERT_EQ(locator.locate(), 0);
    ASSERT_TRUE(server.waitForRequests(1));

    server.setRoute("/ndt", HttpStandInRoute::json(R"({"fqdn":"new.example.test","city":"New"})"));
    ASSERT_EQ(locator.locate(), 0);
    ASSERT_TRUE(server.waitForRequests(2));
    spinUntil([&] { return answers.found > 0; });
    ASSERT_TRUE(server.waitForAnswersDue(2, 5000, "/ndt")) << "the first reply's time comes";
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.found, 1);
    EXPECT_TRUE(answers.errors.isEmpty());
    EXPECT_EQ(locator.serverURL(), "new.example.test");
}

TEST_F(LocatorTest, WithoutGeoClueRunningTheSearchGoesOnAtOnce)
{
    // The process keeps its first system-bus connection: the missing bus is met in a process of its own.
    if (!inAFreshProcess({{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quovan-test-bus"}}))
        return;
    LocationManager::setSourceFactoryForTesting({});
    // A watchdog far beyond the search's wait: only the source's own failure can answer in time.
    LocationManager::setFixTimeoutMsForTesting(10 * 60 * 1000);
    std::unique_ptr<QGeoPositionInfoSource> probe(QGeoPositionInfoSource::createDefaultSource(nullptr));
    if (!probe || probe->sourceName() != "geoclue2")
        GTEST_SKIP() << "the default position source here is not GeoClue";
    server.setRoute("/ndt", HttpStandInRoute::json(R"({"fqdn":"ndt.example.test"})"));
    TarvikTcpSrvr locator;
    Answers answers;
    search(locator, answers);
    EXPECT_EQ(answers.found, 1);
    EXPECT_EQ(server.requestsTo("/ndt").value(0).target, "/ndt?format=json");
}

TEST_F(LocatorTest, TheBundledSiteListIsUsable)
{
    TarvikTcpSrvr::setSiteListPathForTesting(QString());
    TarvikTcpSrvr locator;
    const QVariantList sites = locator.getServerFromListSorted();
    ASSERT_GE(sites.size(), 10);
    for (const QVariant& v : sites) {
        const QVariantMap entry = v.toMap();
        EXPECT_FALSE(locator.setListServerParamaters(entry).value("fqdn").toString().isEmpty());
        EXPECT_TRUE(SpeedTestResult::number(entry, "lat") && SpeedTestResult::number(entry, "lng"));
        EXPECT_FALSE(entry.value("city").toString().isEmpty());
    }
}
