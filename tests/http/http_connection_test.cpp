#include "platform/foundation/Plist.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpJson.h"
#include "tests/support/http/HttpStandIn.h"
#include "tests/support/QtWarnings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

QUOVAN_FAIL_TESTS_ON_QT_WARNINGS()

using namespace quovan;

namespace {

// Records the callbacks in order, as one letter each: R(esponse) D(ata) F(inished) X (failure).
struct Recorder : HttpConnectionDelegate {
    // Tests compare this as a whole string, so a missing, repeated or misplaced callback shows up,
    // except for repeated data callbacks, which are folded into one D.
    QString events;
    // -1 is no HTTP status, so it tells "no response seen" from any real answer.
    int status = -1;
    QByteArray data;
    bool cancelOnResponse = false;
    QPointer<HttpConnection> connection;

    // With cancelOnResponse set, cancel() is called from inside the connection's own callback, so
    // the connection must still be usable until this function returns.
    void connectionDidReceiveResponse(HttpConnection* c, int code) override
    {
        events += 'R';
        status = code;
        if (cancelOnResponse)
            c->cancel();
    }
    void connectionDidReceiveData(HttpConnection*, const QByteArray& d) override
    {
        // How a body is split into chunks depends on timing, so a run of data callbacks counts as
        // one D. A body that comes in three pieces still gives "RDF", while data holds the bytes
        // of all three.
        if (!events.endsWith('D'))
            events += 'D';
        data += d;
    }
    void connectionDidFail(HttpConnection*, const QString&) override { events += 'X'; }
    void connectionDidFinishLoading(HttpConnection*) override { events += 'F'; }

    // Looks only at the last letter: a data callback arriving after F or X would turn this false
    // again.
    bool ended() const { return events.endsWith('F') || events.endsWith('X'); }
    // Returns false on time-out instead of failing, so the caller has to assert on the result.
    bool waitForEnd(int ms = 5000)
    {
        // The 20 ms limit bounds one pass over the pending events, so a steady stream of them
        // cannot keep the deadline from being checked.
        QDeadlineTimer deadline(ms);
        while (!ended() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ended();
    }
};

class HttpConnectionTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each one has its own server object and has to
    // set its own routes.
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    void TearDown() override
    {
        // The overrides are static and would otherwise carry over into the next test.
        HttpConnection::setDefaultTimeoutMsForTesting(0);
        HttpConnection::setTotalTimeoutMsForTesting(0);
    }

    // Fills in only the URL; callers change the method, body, headers or size cap on the returned
    // copy before start().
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
        // rec lives for one pass of the loop and is the connection's delegate, so the exchange has
        // to end before the pass does; the wait below is asserted for that.
        HttpConnection::start(get("/x"), &rec);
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
    // A single R shows that the 302 itself is not reported: had it reached the delegate, there
    // would be a second R and rec.status would have held 302 for a while.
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
    // Sent as "Accept" and looked up as "accept", since HTTP header names ignore case.
    EXPECT_EQ(got.header("accept"), "application/json");
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    EXPECT_EQ(got.body, r.body);
    ASSERT_TRUE(got.jsonBody().has_value());
}

TEST_F(HttpConnectionTest, TransportTroubleIsAFailure)
{
    // The normal idle time-out is 10 s, twice what waitForEnd() allows by default. At 300 ms the
    // stalled route fails well inside the wait.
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
    // This reply has already begun when the connection is cut. Whether body bytes get through
    // before that is a matter of timing, so "RX" and "RDX" both pass.
    Recorder rec;
    HttpConnection::start(get("/half"), &rec);
    ASSERT_TRUE(rec.waitForEnd());
    EXPECT_TRUE(rec.events.startsWith('R'));
    EXPECT_TRUE(rec.events.endsWith('X')) << "a body cut short must not pass for a whole reply";
}

TEST_F(HttpConnectionTest, RefusedOrMissingAddressFailsLater)
{
    // Listening on port 0 makes the system pick a free port. Closing the socket again leaves a
    // port number where nothing listens, so a connection to it is refused.
    QTcpServer closedPort;
    ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closedPort.serverPort();
    closedPort.close();

    // The first base fails in the network, the others because they give no usable HTTP address.
    // All must fail alike, with an X after start() has returned, so that a caller needs one error
    // path only.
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
    server.setRoute("/x", HttpStandInRoute::json(QByteArray(100000, 'a')));
    Recorder rec;
    rec.cancelOnResponse = true;
    // The connection deletes itself, and the QPointer turns null when it does, so the loop can
    // watch for that without touching a dead object.
    QPointer<HttpConnection> c = HttpConnection::start(get("/x"), &rec);
    QDeadlineTimer deadline(2000);
    while (c && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(c.isNull()) << "a cancelled connection deletes itself";
    EXPECT_EQ(rec.events, "R");
}

TEST_F(HttpConnectionTest, HostileRepliesEndAsFailuresWithinTheirBounds)
{
    // The trickle's bytes come well inside the idle time-out (10 s): only the
    // deadline of the whole exchange ends it.
    HttpConnection::setTotalTimeoutMsForTesting(3000);
    struct Case {
        const char* path;
        HttpStandInRoute route;
        qint64 endsWithinMs;
    };
    // The two large bodies must fail within 2 s, before the 3 s deadline, which shows that the
    // size cap stops them and not the clock. The trickle is given 4.5 s, so that the deadline can
    // pass first.
    const Case cases[] = {
        {"/2gib", HttpStandInRoute::streamed(qint64(2) << 30), 2000},
        {"/endless", HttpStandInRoute::endlessBody(), 2000},
        {"/trickle", HttpStandInRoute::trickle(2000), 4500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.setRoute(c.path, c.route);
        // The server's counters run on from case to case, so each case compares with the values
        // from before its own request.
        const int closedBefore = server.streamsClosed();
        const qint64 sentBefore = server.streamedBytes();
        Recorder rec;
        QElapsedTimer clock;
        clock.start();
        HttpConnection::start(get(c.path), &rec);
        ASSERT_TRUE(rec.waitForEnd(int(c.endsWithinMs)));
        EXPECT_TRUE(rec.events.startsWith('R'));
        EXPECT_TRUE(rec.events.endsWith('X'));
        EXPECT_LE(rec.data.size(), HttpRequest::kDefaultMaxReplyBytes);
        // The transfer ends with the exchange: the peer sees the connection go.
        QDeadlineTimer closing(2000);
        while (server.streamsClosed() == closedBefore && !closing.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_GT(server.streamsClosed(), closedBefore);
        // Bytes beyond the cap may already be on their way in socket buffers, so the bound is
        // loose: 64 MiB, a 32nd of the 2 GiB on offer.
        EXPECT_LT(server.streamedBytes() - sentBefore, qint64(64) << 20) << "the rest must never be fetched";
    }
}

TEST_F(HttpConnectionTest, TheSizeCapTakesAReplyOfItsSizeAndRefusesOneByteMore)
{
    struct Case {
        qint64 bytes;
        const char* events;
    };
    // The cap is inclusive: with maxReplyBytes at 1000, a body of 1000 bytes passes and one of
    // 1001 fails. "RX" has no D, so the refusal comes before any of the body is handed on.
    for (const Case& c : {Case{1000, "RDF"}, Case{1001, "RX"}}) {
        server.setRoute("/x", HttpStandInRoute::streamed(c.bytes));
        HttpRequest r = get("/x");
        r.maxReplyBytes = 1000;
        Recorder rec;
        HttpConnection::start(r, &rec);
        ASSERT_TRUE(rec.waitForEnd());
        EXPECT_EQ(rec.events, c.events) << c.bytes;
    }
    // A slow reply that is whole within the deadline is a reply.
    HttpConnection::setTotalTimeoutMsForTesting(1500);
    HttpStandInRoute slow = HttpStandInRoute::json("{}");
    slow.delayMs = 500;
    server.setRoute("/slow", slow);
    Recorder rec;
    HttpConnection::start(get("/slow"), &rec);
    ASSERT_TRUE(rec.waitForEnd());
    EXPECT_EQ(rec.events, "RDF");
}

TEST_F(HttpConnectionTest, CancellingAnErrorStatusDrawsNoQtWarning)
{
    // A delegate that drops a refused request at once, as the web-service
    // users do; any Qt warning fails the test.
    for (int status : {500, 404, 500, 503, 500, 404, 500, 500}) {
        HttpStandInRoute route = HttpStandInRoute::text("oops", status);
        server.setRoute("/submit/speed_result.php", route);
        HttpRequest r = get("/submit/speed_result.php");
        r.method = "POST";
        r.body = "{}";
        r.headers = {{"Content-Type", "application/json"}};
        Recorder rec;
        rec.cancelOnResponse = true;
        QPointer<HttpConnection> c = HttpConnection::start(r, &rec);
        QDeadlineTimer deadline(2000);
        while (c && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Let what the transfer had queued arrive.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(rec.events, "R") << status;
    }
}

TEST(HttpRequestUrl, BaseAndPath)
{
    EXPECT_EQ(HttpRequest::urlFromBase("http://example.test", "/ndt?format=json").toString(),
              "http://example.test/ndt?format=json");
    // The slash that ends the base and the one that starts the path become one.
    EXPECT_EQ(HttpRequest::urlFromBase("https://example.test:8443/", "/a").toString(), "https://example.test:8443/a");
    EXPECT_FALSE(HttpRequest::urlFromBase("", "/a").isValid());
    // A base of blanks counts as unset, just like an empty one.
    EXPECT_FALSE(HttpRequest::urlFromBase("   ", "/a").isValid());
}

TEST(HttpJson, RepliesNestedDeeperThanAPlistCanBeWrittenAreRefused)
{
    // depth levels of {"a": ... }, the innermost holding a bracket-laden string.
    auto nested = [](int depth) {
        // The brackets stand inside a string, beside an escaped quote. A depth check that counted
        // brackets without following strings would see two levels too many and refuse the deepest
        // legal reply.
        QByteArray json = R"("[{\"}]")";
        for (int i = 0; i < depth; ++i)
            json = R"({"a":)" + json + "}";
        return json;
    };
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
    // error still holds the message of the HTML case above, so this also shows that a reply that
    // parses clears it.
    EXPECT_TRUE(error.isEmpty()) << "valid JSON of another shape is no parse error";

    const auto obj = parseJsonObject(R"({"s":"x","e":"","n":7.5,"ns":"7","b":true,"z":null,"a":[1,null,{"k":2}]})");
    ASSERT_TRUE(obj.has_value());
    EXPECT_EQ(jsonString(*obj, "s"), QString("x"));
    EXPECT_FALSE(jsonString(*obj, "n").has_value());
    EXPECT_FALSE(jsonNonEmptyString(*obj, "e").has_value());
    EXPECT_EQ(jsonNumber(*obj, "n"), 7.5);
    // Neither the string "7" nor the boolean is converted to a number.
    EXPECT_FALSE(jsonNumber(*obj, "ns").has_value());
    EXPECT_FALSE(jsonNumber(*obj, "b").has_value());
    EXPECT_FALSE(jsonNumber(*obj, "missing").has_value());

    const QVariantMap map = jsonObjectToVariantMap(*obj);
    // A property list has no null, so null members are left out.
    EXPECT_FALSE(map.contains("z"));
    EXPECT_EQ(map.value("n").typeId(), QMetaType::Double);
    const QVariantList list = map.value("a").toList();
    // The null inside the array is dropped too: three elements become two, and the object moves
    // from index 2 to index 1.
    ASSERT_EQ(list.size(), 2);
    // A whole number becomes an integer and 7.5 stays a double, so the two keep separate
    // property-list types.
    EXPECT_EQ(list[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(list[1].toMap().value("k").toLongLong(), 2);
}
