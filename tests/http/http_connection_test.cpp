#include "platform/foundation/Plist.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpJson.h"
#include "tests/support/http/HttpStandIn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace quovan;

namespace {

// Records the callbacks in order, as one letter each: R(esponse) D(ata) F(inished) X (failure).
struct Recorder : HttpConnectionDelegate {
    QString events;
    // Stays at -1 until a response arrives, so a connection that failed early cannot be mistaken
    // for one with a status.
    int status = -1;
    QByteArray data;
    bool cancelOnResponse = false;
    QPointer<HttpConnection> connection;

    void connectionDidReceiveResponse(HttpConnection* c, int code) override
    {
        events += 'R';
        status = code;
        // Cancels from inside the connection's own callback, the moment when it is still busy
        // delivering.
        if (cancelOnResponse)
            c->cancel();
    }
    void connectionDidReceiveData(HttpConnection*, const QByteArray& d) override
    {
        // A body may arrive in any number of pieces, so neighbouring data callbacks share one
        // letter. R, D, D, D, F is recorded as RDF, and the expected strings do not depend on how
        // the network splits the data.
        if (!events.endsWith('D'))
            events += 'D';
        data += d;
    }
    void connectionDidFail(HttpConnection*, const QString&) override { events += 'X'; }
    void connectionDidFinishLoading(HttpConnection*) override { events += 'F'; }

    bool ended() const { return events.endsWith('F') || events.endsWith('X'); }
    bool waitForEnd(int ms = 5000)
    {
        // Each pass handles events for at most about 20 ms before the deadline is looked at again.
        // The result is false if neither F nor X came in time.
        QDeadlineTimer deadline(ms);
        while (!ended() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ended();
    }
};

class HttpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    // The timeout is static and would carry over into later tests. TearDown also runs after a
    // failed ASSERT, so the 300 ms used below cannot leak.
    void TearDown() override { HttpConnection::setDefaultTimeoutMsForTesting(0); }

    HttpRequest get(const QString& path) const
    {
        HttpRequest r;
        r.url = HttpRequest::urlFromBase(server.baseUrl(), path);
        return r;
    }

    HttpStandIn server;
};

} // namespace

TEST_F(HttpConnectionTest, AnyHttpStatusIsAResponseNotAFailure)
{
    struct Case {
        int status;
        QByteArray body;
    };
    for (const Case& c : {Case{200, R"({"ip":"192.0.2.1"})"}, Case{404, "<html>gone</html>"}, Case{500, "oops"}}) {
        server.setRoute("/x", HttpStandInRoute::text(c.body, c.status));
        Recorder rec;
        HttpConnection::start(get("/x"), &rec);
        // A caller can thus finish its own setup after start() returns, before the first callback
        // reaches it.
        EXPECT_TRUE(rec.events.isEmpty()) << "callbacks must not run inside start()";
        ASSERT_TRUE(rec.waitForEnd());
        EXPECT_EQ(rec.events, "RDF") << c.status;
        EXPECT_EQ(rec.status, c.status);
        EXPECT_EQ(rec.data, c.body);
    }
}

TEST_F(HttpConnectionTest, ARedirectIsFollowedToItsAnswer)
{
    HttpStandInRoute moved = HttpStandInRoute::text("", 302);
    moved.headers = {{"Location", "/there"}};
    server.setRoute("/here", moved);
    server.setRoute("/there", HttpStandInRoute::json(R"({"fqdn":"x.test"})"));
    Recorder rec;
    HttpConnection::start(get("/here"), &rec);
    ASSERT_TRUE(rec.waitForEnd());
    // One R only: the 302 itself is not reported, and the status and body are those of the final
    // address.
    EXPECT_EQ(rec.events, "RDF");
    EXPECT_EQ(rec.status, 200);
    EXPECT_EQ(rec.data, R"({"fqdn":"x.test"})");
}

TEST_F(HttpConnectionTest, PostCarriesBodyAndHeaders)
{
    server.setRoute("/submit", HttpStandInRoute::json("{}"));
    HttpRequest r = get("/submit");
    r.method = "POST";
    r.body = R"({"ping":30})";
    r.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    r.ignoreLocalCache = true;
    Recorder rec;
    HttpConnection::start(r, &rec);
    ASSERT_TRUE(rec.waitForEnd());
    ASSERT_EQ(server.requests().size(), 1);
    const HttpStandInRequest& got = server.requests().first();
    EXPECT_EQ(got.method, "POST");
    // Asked for in lower case though sent as Accept, because HTTP header names do not depend on
    // case.
    EXPECT_EQ(got.header("accept"), "application/json");
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    EXPECT_EQ(got.body, r.body);
    ASSERT_TRUE(got.jsonBody().has_value());
}

TEST_F(HttpConnectionTest, TransportTroubleIsAFailure)
{
    // Well below the 5000 ms that waitForEnd allows, so the stalled request fails by its own
    // timeout while the test is still waiting.
    HttpConnection::setDefaultTimeoutMsForTesting(300);
    HttpStandInRoute stall;
    stall.stall = true;
    HttpStandInRoute closed;
    closed.close = HttpStandInRoute::Close::BeforeReply;
    HttpStandInRoute halfBody = HttpStandInRoute::json(QByteArray(4000, 'x'));
    halfBody.close = HttpStandInRoute::Close::MidBody;
    server.setRoute("/stall", stall);
    server.setRoute("/closed", closed);
    server.setRoute("/half", halfBody);

    struct Case {
        const char* path;
        const char* events;
    };
    for (const Case& c : {Case{"/stall", "X"}, Case{"/closed", "X"}}) {
        Recorder rec;
        HttpConnection::start(get(c.path), &rec);
        ASSERT_TRUE(rec.waitForEnd()) << c.path;
        EXPECT_EQ(rec.events, c.events) << c.path;
    }
    Recorder rec;
    HttpConnection::start(get("/half"), &rec);
    ASSERT_TRUE(rec.waitForEnd());
    // Only the two ends are checked, since part of the body may or may not be delivered before the
    // break: both RX and RDX are valid.
    EXPECT_TRUE(rec.events.startsWith('R'));
    EXPECT_TRUE(rec.events.endsWith('X')) << "a body cut short must not pass for a whole reply";
}

TEST_F(HttpConnectionTest, RefusedOrMissingAddressFailsLater)
{
    // Listening on port 0 lets the system pick a free port. Closing it again leaves a number on
    // which nobody listens, so the connection is refused at once.
    QTcpServer closedPort;
    ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closedPort.serverPort();
    closedPort.close();

    // Besides the refused port, this covers an empty base, a scheme other than HTTP and text that
    // is no URL. These too must report their failure later through the delegate and not inside
    // start().
    for (const QString& base : {QStringLiteral("http://127.0.0.1:%1").arg(port), QString(), QStringLiteral("file:///etc"),
                                QStringLiteral("not a url")}) {
        HttpRequest r;
        r.url = HttpRequest::urlFromBase(base, "/FindMyIp.php");
        Recorder rec;
        HttpConnection::start(r, &rec);
        EXPECT_TRUE(rec.events.isEmpty());
        ASSERT_TRUE(rec.waitForEnd()) << base.toStdString();
        EXPECT_EQ(rec.events, "X") << base.toStdString();
    }
}

TEST_F(HttpConnectionTest, CancelStopsEveryCallback)
{
    // A large body is waiting after the headers, so a connection that ignored the cancel would add
    // D and F to the record.
    server.setRoute("/x", HttpStandInRoute::json(QByteArray(100000, 'a')));
    Recorder rec;
    rec.cancelOnResponse = true;
    // QPointer becomes null when the object is destroyed, which is what the loop waits for.
    // waitForEnd would not do here, as a cancelled connection sends neither F nor X.
    QPointer<HttpConnection> c = HttpConnection::start(get("/x"), &rec);
    QDeadlineTimer deadline(2000);
    while (c && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(c.isNull()) << "a cancelled connection deletes itself";
    EXPECT_EQ(rec.events, "R");
}

TEST(HttpRequestUrl, BaseAndPath)
{
    EXPECT_EQ(HttpRequest::urlFromBase("http://example.test", "/ndt?format=json").toString(),
              "http://example.test/ndt?format=json");
    // The slash that ends the base and the one that begins the path become a single slash.
    EXPECT_EQ(HttpRequest::urlFromBase("https://example.test:8443/", "/a").toString(), "https://example.test:8443/a");
    // An empty or blank base gives an invalid URL, not a relative one made of the path alone.
    EXPECT_FALSE(HttpRequest::urlFromBase("", "/a").isValid());
    EXPECT_FALSE(HttpRequest::urlFromBase("   ", "/a").isValid());
}

TEST(HttpJson, RepliesNestedDeeperThanAPlistCanBeWrittenAreRefused)
{
    // depth levels of {"a": ... }, the innermost holding a bracket-laden string.
    auto nested = [](int depth) {
        // The brackets and the escaped quote sit inside a JSON string, so they must not count as
        // nesting. A depth check that merely counted brackets would refuse the deepest valid case
        // below.
        QByteArray json = R"("[{\"}]")";
        for (int i = 0; i < depth; ++i)
            json = R"({"a":)" + json + "}";
        return json;
    };
    // Tests both sides of the limit: kPlistMaxDepth objects are accepted and one more is refused.
    // The parser and the plist writer must agree on it, or a reply could be read but not stored.
    const auto deepest = parseJsonObject(nested(kPlistMaxDepth));
    ASSERT_TRUE(deepest.has_value()) << "as deep as the writer takes";
    EXPECT_TRUE(plistToXml(jsonObjectToVariantMap(*deepest)).has_value()) << "and it can be kept";
    QString error;
    EXPECT_FALSE(parseJsonObject(nested(kPlistMaxDepth + 1), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(parseJsonObject(QByteArray(1000, '[') + QByteArray(1000, ']'), &error).has_value());
}

TEST(HttpJson, FieldsOfTheWrongTypeCountAsAbsent)
{
    QString error;
    EXPECT_FALSE(parseJsonObject("<html>500</html>", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(parseJsonObject("[1,2]", &error).has_value());
    // The call before left a message in error, so finding it empty shows that parseJsonObject
    // clears it.
    EXPECT_TRUE(error.isEmpty()) << "valid JSON of another shape is no parse error";

    const auto obj = parseJsonObject(R"({"s":"x","e":"","n":7.5,"ns":"7","b":true,"z":null,"a":[1,null,{"k":2}]})");
    ASSERT_TRUE(obj.has_value());
    EXPECT_EQ(jsonString(*obj, "s"), QString("x"));
    EXPECT_FALSE(jsonString(*obj, "n").has_value());
    EXPECT_FALSE(jsonNonEmptyString(*obj, "e").has_value());
    EXPECT_EQ(jsonNumber(*obj, "n"), 7.5);
    // Nothing is converted: the string "7" is not read as 7, and true is not read as 1.
    EXPECT_FALSE(jsonNumber(*obj, "ns").has_value());
    EXPECT_FALSE(jsonNumber(*obj, "b").has_value());
    EXPECT_FALSE(jsonNumber(*obj, "missing").has_value());

    const QVariantMap map = jsonObjectToVariantMap(*obj);
    // Null entries are dropped from maps and lists alike. In [1,null,{"k":2}] the object therefore
    // moves from index 2 to 1, and positions need not match the JSON.
    EXPECT_FALSE(map.contains("z"));
    EXPECT_EQ(map.value("n").typeId(), QMetaType::Double);
    const QVariantList list = map.value("a").toList();
    ASSERT_EQ(list.size(), 2);
    // Whole numbers stay integers, while 7.5 above became a double.
    EXPECT_EQ(list[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(list[1].toMap().value("k").toLongLong(), 2);
}
