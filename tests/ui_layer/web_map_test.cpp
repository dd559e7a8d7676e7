// The web view (pages from loopback, files and text, with history) and the map view.
#include "platform/ui/MKMapView.h"
#include "platform/ui/UIWebView.h"
#include "tests/support/ScreenTest.h"
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

class Recorder : public UIWebViewDelegate {
public:
    std::vector<std::string> events;
    void webViewDidStartLoad(UIWebView*) override { events.push_back("start"); }
    void webViewDidFinishLoad(UIWebView*) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(UIWebView*, const QString&) override { events.push_back("fail"); }
};

// Answers every request on loopback with one fixed HTTP response.
class OnePageServer {
public:
    explicit OnePageServer(QByteArray response) : response_(std::move(response))
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    s->write(response_);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path)); }

private:
    QTcpServer server_;
    QByteArray response_;
};

bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 250 && !done(); ++i)
        QTest::qWait(20);
    return done();
}

TEST(WebView, LoadsFromLoopbackAndKeepsHistory)
{
    const QByteArray page = "<html><head><title>Quovan</title></head><body><p>Data usage made simple</p></body></html>";
    OnePageServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                         QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    Recorder rec;
    UIWebView web(CGRect(0, 0, 390, 600));
    web.setDelegate(&rec);
    web.loadHTMLString(QStringLiteral("<p>first</p>"));
    web.loadRequest(server.url(QStringLiteral("/about")));
    EXPECT_TRUE(web.isLoading());
    ASSERT_TRUE(waitFor([&] { return !web.isLoading(); }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start", "finish", "start", "finish"}));
    EXPECT_EQ(web.pageTitle(), QStringLiteral("Quovan"));
    EXPECT_TRUE(web.shownText().contains(QStringLiteral("Data usage made simple")));
    EXPECT_EQ(web.currentURL(), server.url(QStringLiteral("/about")));
    ASSERT_TRUE(web.canGoBack());
    web.goBack();
    EXPECT_TRUE(web.shownText().contains(QStringLiteral("first")));
    EXPECT_TRUE(web.canGoForward());
    EXPECT_FALSE(isBlankImage(grabView(&web)));
}

TEST(WebView, FailuresAreReportedAndAnErrorStatusIsStillAPage)
{
    Recorder rec;
    UIWebView web(CGRect(0, 0, 390, 600));
    web.setDelegate(&rec);
    web.loadRequest(QUrl(QStringLiteral("ftp://127.0.0.1/x")));
    QTemporaryDir dir;
    web.loadRequest(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.html"))));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start", "fail", "start", "fail"}));

    OnePageServer notFound("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot here.");
    rec.events.clear();
    web.loadRequest(notFound.url(QStringLiteral("/gone")));
    ASSERT_TRUE(waitFor([&] { return !web.isLoading(); }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_TRUE(web.shownText().contains(QStringLiteral("Not here.")));

    // Nothing listens here (a port just freed): the load fails.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    rec.events.clear();
    web.loadRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    ASSERT_TRUE(waitFor([&] { return !web.isLoading(); }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start", "fail"}));
}

TEST(MapView, ARegionAroundTheServerWithItsPin)
{
    MKMapView map(CGRect(0, 0, 390, 400));
    const CLLocationCoordinate2D server{48.137, 11.575};
    const MKCoordinateRegion region = MKCoordinateRegionMakeWithDistance(server, 20000, 20000);
    EXPECT_NEAR(region.span.latitudeDelta, 20000 / 111320.0, 1e-9);
    EXPECT_GT(region.span.longitudeDelta, region.span.latitudeDelta) << "degrees of longitude are shorter away from the equator";
    map.setRegion(region, true);
    map.addAnnotation({server, QStringLiteral("Munich"), QStringLiteral("NDT server")});
    map.addAnnotation({{123, 0}, QStringLiteral("bad"), QString()});
    EXPECT_EQ(map.annotations().size(), 1u) << "an invalid coordinate is refused";
    EXPECT_EQ(map.convertCoordinate(server), CGPoint(195, 200));
    EXPECT_FALSE(map.convertCoordinate({0, 0}));
    EXPECT_FALSE(isBlankImage(grabView(&map)));
    map.setRegion({server, {0, 0}});
    EXPECT_FALSE(map.convertCoordinate(server)) << "an empty span places nothing";
    EXPECT_TRUE(isBlankImage(grabView(&map)));
}

} // namespace
} // namespace quovan
