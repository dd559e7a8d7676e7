// The in-app browser against a loopback server: the bars through a load,
// titles, history, failures and their error page, Stop, Cancel, the action
// sheet, and what a page from the network may not reach.
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/web_browser/PageServer.h"
#include "toolkit/ui/UIToolbarAdditions.h"
#include "toolkit/ui/VazWebView.h"

#include <QBuffer>
#include <QTextCursor>
#include <QTextDocument>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

QByteArray titled(const QString& title, const QByteArray& body = "<p>Data usage made simple</p>")
{
    return "<html><head><title>" + title.toUtf8() + "</title></head><body>" + body + "</body></html>";
}

// The browser presented over a plain screen in a shown window.
struct BrowserScene {
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::shared_ptr<VazWebView> browser;
    UIWindow window;
    QList<QUrl> opened;

    explicit BrowserScene(std::shared_ptr<VazWebView> b, double timeout = 10) : browser(std::move(b))
    {
        UIApplication::setURLOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        root->presentViewController(browser, false);
        browser->webView()->setTimeout(timeout);
        settle();
    }
    ~BrowserScene()
    {
        for (const auto& sheet : UIActionSheet::visibleActionSheets())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        UIApplication::setURLOpener([](const QUrl&) { return false; });
        settle();
    }
    UIWebView* web() const { return browser->webView(); }
    QString title() const { return browser->titleItem()->title(); }
    bool waitIdle() { return QTest::qWaitFor([this] { return !web()->isLoading() && !browser->spinner()->isAnimating(); }, 5000); }
    void open(const QUrl& url)
    {
        web()->loadRequest(url);
        ASSERT_TRUE(waitIdle()) << url.toString().toStdString();
    }
    std::vector<UIBarButtonItem*> bottomItems() const
    {
        std::vector<UIBarButtonItem*> items;
        for (const auto& item : browser->toolbar()->items())
            if (!item->isFlexibleSpace())
                items.push_back(item.get());
        return items;
    }
    bool showsError() const { return web()->shownText().startsWith(QStringLiteral("An error occurred:")); }
    QTextBrowser* page() const { return web()->findChild<QTextBrowser*>(); }
    // Clicks the link whose text is given, where it is drawn.
    void clickLink(const QString& text)
    {
        QTextCursor found = page()->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor middle(page()->document());
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        const QPoint at = page()->cursorRect(middle).center();
        QTest::mouseClick(page()->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    void tap(const UIBarButtonItemPtr& item)
    {
        UIToolbar* bar = item == browser->cancelButton() ? browser->statusbar() : browser->toolbar();
        tapView(bar->viewForItem(item.get()));
        settle();
    }
};

quint16 freedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there now
    return port;
}

TEST(WebBrowser, TitlesAreCutAtTwentyWholeCharacters)
{
    PageServer server;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xB6"); // one character, two UTF-16 units
    struct Case {
        QString title;
        QString shown;
    } cases[] = {
        {QStringLiteral("Quovan data usage monitor"), QStringLiteral("Quovan data usage mo")},
        {QStringLiteral("Exactly twenty chars"), QStringLiteral("Exactly twenty chars")},
        {QString(), QString()},
        {QStringLiteral("Nineteen characters") + emoji + QStringLiteral("tail"), QStringLiteral("Nineteen characters") + emoji},
    };
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/0"))));
    ASSERT_TRUE(s.waitIdle());
    int n = 0;
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/t%1").arg(n++);
        server.page(path, titled(c.title));
        s.open(server.url(path));
        EXPECT_EQ(s.title(), c.shown) << c.title.toStdString();
    }
    EXPECT_EQ(VazWebView::shortTitle(QStringLiteral("a") + QString(19, QLatin1Char('b')) + emoji),
              QStringLiteral("a") + QString(19, QLatin1Char('b')))
        << "an emoji after the 20th character goes whole";
}

TEST(WebBrowser, BarsFollowTheLoadAndHistory)
{
    PageServer server;
    server.page(QStringLiteral("/one"), titled(QStringLiteral("One")));
    server.page(QStringLiteral("/two"), titled(QStringLiteral("Two")));
    server.route(QStringLiteral("/stall"), {PageServer::Kind::Silent, {}});
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/stall"))));
    VazWebView* b = s.browser.get();

    // Top bar: Cancel, title, spinner; the bottom bar while loading shows Stop.
    std::vector<UIBarButtonItem*> top;
    for (const auto& item : b->statusbar()->items())
        top.push_back(item.get());
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[0], b->cancelButton().get());
    EXPECT_EQ(top[2], b->titleItem().get());
    EXPECT_EQ(top[4]->customView(), b->spinner());
    EXPECT_EQ(top[1], top[3]);
    EXPECT_EQ(s.title(), QStringLiteral("Loading..."));
    EXPECT_TRUE(b->spinner()->isAnimating());
    EXPECT_EQ(s.bottomItems(), (std::vector<UIBarButtonItem*>{b->backButton().get(), b->forwardButton().get(),
                                                             b->stopButton().get(), b->actionButton().get()}));
    EXPECT_FALSE(b->backButton()->isEnabled());
    EXPECT_FALSE(b->forwardButton()->isEnabled());

    s.open(server.url(QStringLiteral("/one")));
    EXPECT_EQ(s.bottomItems(), (std::vector<UIBarButtonItem*>{b->backButton().get(), b->forwardButton().get(),
                                                             b->refreshButton().get(), b->actionButton().get()}));
    EXPECT_FALSE(b->spinner()->isAnimating());
    EXPECT_EQ(s.title(), QStringLiteral("One"));
    EXPECT_FALSE(b->backButton()->isEnabled()) << "the stalled load never showed: nothing is behind";

    s.open(server.url(QStringLiteral("/two")));
    b->backButton()->trigger();
    ASSERT_TRUE(s.waitIdle());
    EXPECT_EQ(s.title(), QStringLiteral("One"));
    EXPECT_TRUE(b->forwardButton()->isEnabled());
    b->forwardButton()->trigger();
    ASSERT_TRUE(s.waitIdle());
    EXPECT_EQ(s.title(), QStringLiteral("Two"));
    EXPECT_FALSE(b->forwardButton()->isEnabled());
    EXPECT_EQ(s.web()->currentURL(), server.url(QStringLiteral("/two")));

    const int asked = int(server.requests().size());
    b->refreshButton()->trigger();
    ASSERT_TRUE(s.waitIdle());
    EXPECT_EQ(server.requests().size(), asked + 1);
    EXPECT_EQ(s.title(), QStringLiteral("Two"));
}

TEST(WebBrowser, AFailedLoadShowsTheEscapedErrorPage)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there now
    BrowserScene s(VazWebView::initWithURL(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
    ASSERT_TRUE(s.waitIdle());
    EXPECT_TRUE(s.showsError()) << s.web()->shownText().toStdString();
    EXPECT_TRUE(s.web()->shownText().contains(QStringLiteral("refused"), Qt::CaseInsensitive));
    EXPECT_EQ(s.title(), QString());
    EXPECT_EQ(s.bottomItems()[2], s.browser->refreshButton().get()) << "the error page's own load ends the load";

    // A description with markup is shown as text: no live link to a local file.
    const QString markup = QStringLiteral("<a href=\"file:///etc/passwd\">details</a> & more");
    s.browser->webViewDidFailLoadWithError(s.web(), markup);
    EXPECT_TRUE(s.web()->shownText().contains(markup)) << s.web()->shownText().toStdString();
    EXPECT_EQ(VazWebView::errorPage(QStringLiteral("<b>x</b>")),
              QStringLiteral("<html><center><font size=+5 color='red'>An error occurred:<br>&lt;b&gt;x&lt;/b&gt;</font></center></html>"));
}

TEST(WebBrowser, BadAddressesAndServersEndInAClearError)
{
    PageServer server;
    server.route(QStringLiteral("/silent"), {PageServer::Kind::Silent, {}});
    server.route(QStringLiteral("/loop"), {PageServer::Kind::RedirectLoop, {}});
    server.route(QStringLiteral("/huge"), {PageServer::Kind::Oversized, {}});
    struct Case {
        QUrl url;
        QString says;
    } cases[] = {
        {QUrl(), QStringLiteral("Unsupported address")},
        {QUrl(QStringLiteral("http://")), QStringLiteral("Unsupported address")},
        {QUrl(QStringLiteral("ftp://127.0.0.1/page")), QStringLiteral("Unsupported address")},
        {QUrl(QStringLiteral("javascript:alert(1)")), QStringLiteral("Unsupported address")},
        {server.url(QStringLiteral("/silent")), QStringLiteral("did not answer in time")},
        {server.url(QStringLiteral("/loop")), QStringLiteral("redirect")},
        {server.url(QStringLiteral("/huge")), QStringLiteral("larger than 8 MiB")},
    };
    BrowserScene s(VazWebView::initWithHTMLString(QStringLiteral("<p>start</p>")), 0.3);
    for (const Case& c : cases) {
        s.open(c.url);
        EXPECT_TRUE(s.showsError()) << c.url.toString().toStdString();
        EXPECT_TRUE(s.web()->shownText().contains(c.says, Qt::CaseInsensitive))
            << c.url.toString().toStdString() << ": " << s.web()->shownText().toStdString();
        EXPECT_EQ(s.title(), QString());
    }
    EXPECT_LE(server.requests().count(QStringLiteral("/loop")), 11) << "redirects are bounded";
}

TEST(WebBrowser, StopReportsTheStoppedLoadOnceItsCallerReturned)
{
    PageServer server;
    server.route(QStringLiteral("/stall"), {PageServer::Kind::Silent, {}});
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/stall"))));
    ASSERT_TRUE(s.web()->isLoading());
    s.browser->stopButton()->trigger();
    EXPECT_FALSE(s.web()->isLoading());
    EXPECT_EQ(s.title(), QStringLiteral("Loading...")) << "the failure comes queued";
    ASSERT_TRUE(s.waitIdle());
    EXPECT_TRUE(s.showsError());
    EXPECT_TRUE(s.web()->shownText().contains(QStringLiteral("stopped")));
    EXPECT_EQ(s.bottomItems()[2], s.browser->refreshButton().get());
}

TEST(WebBrowser, CancelDuringALoadDismissesWithoutAnErrorPage)
{
    PageServer server;
    server.route(QStringLiteral("/stall"), {PageServer::Kind::Silent, {}});
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/stall"))));
    ASSERT_EQ(s.root->presentedViewController(), s.browser.get());
    UIWebView* web = s.web();
    ASSERT_TRUE(web->isLoading());
    tapView(s.browser->statusbar()->viewForItem(s.browser->cancelButton().get()));
    settle();
    EXPECT_EQ(s.root->presentedViewController(), nullptr);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->delegate(), nullptr);
    EXPECT_FALSE(s.showsError());
    EXPECT_EQ(s.title(), QStringLiteral("Loading..."));
}

TEST(WebBrowser, TheActionSheetHandsThePageToTheUsersBrowser)
{
    PageServer server;
    server.page(QStringLiteral("/one"), titled(QStringLiteral("One")));
    server.page(QStringLiteral("/two"), titled(QStringLiteral("Two")));
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/one"))));
    ASSERT_TRUE(s.waitIdle());
    s.open(server.url(QStringLiteral("/two")));

    for (const bool open : {false, true}) {
        tapView(s.browser->toolbar()->viewForItem(s.browser->actionButton().get()));
        settle();
        const auto sheets = UIActionSheet::visibleActionSheets();
        ASSERT_EQ(sheets.size(), 1u);
        const auto sheet = sheets.front();
        EXPECT_EQ(sheet->title(), QString());
        ASSERT_EQ(sheet->numberOfButtons(), 2);
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("Open in Browser"));
        EXPECT_EQ(sheet->buttonTitleAtIndex(1), QStringLiteral("Cancel"));
        EXPECT_EQ(sheet->cancelButtonIndex(), 1);
        sheet->userTappedButtonAtIndex(open ? 0 : 1);
        settle();
        EXPECT_EQ(s.opened, open ? QList<QUrl>{server.url(QStringLiteral("/two"))} : QList<QUrl>{});
    }
}

TEST(WebBrowser, ARemotePageReachesOnlyTheNetwork)
{
    QTemporaryDir dir;
    QFile secret(dir.filePath(QStringLiteral("secret.html")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<p>local secret</p>");
    secret.close();
    QImage dot(8, 8, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    dot.save(&buffer, "PNG");
    dot.save(dir.filePath(QStringLiteral("local.png")));

    PageServer server;
    const QByteArray fileLink = QUrl::fromLocalFile(secret.fileName()).toEncoded();
    const QByteArray fileImage = QUrl::fromLocalFile(dir.filePath(QStringLiteral("local.png"))).toEncoded();
    server.page(QStringLiteral("/page"),
                titled(QStringLiteral("Page"), "<a href=\"" + fileLink + "\">open</a><img src=\"/dot.png\"><img src=\"" +
                                                   fileImage + "\"><img src=\"qrc:/images/htmlBack.png\">"));
    server.route(QStringLiteral("/dot.png"), {PageServer::Kind::Page, png, "image/png"});
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/page"))));
    ASSERT_TRUE(s.waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.web()->pageImage(server.url(QStringLiteral("/dot.png"))).isNull(); }, 5000));
    EXPECT_EQ(s.web()->pageImage(server.url(QStringLiteral("/dot.png"))).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(s.web()->pageImage(QUrl(QString::fromUtf8(fileImage))).isNull()) << "a local image is not read";
    EXPECT_EQ(server.requests(), (QStringList{QStringLiteral("/page"), QStringLiteral("/dot.png")}));

    // The link into a local file is refused with an error page.
    auto* browserWidget = s.web()->findChild<QTextBrowser*>();
    ASSERT_NE(browserWidget, nullptr);
    Q_EMIT browserWidget->anchorClicked(QUrl(QString::fromUtf8(fileLink)));
    ASSERT_TRUE(s.waitIdle());
    EXPECT_TRUE(s.showsError());
    EXPECT_FALSE(s.web()->shownText().contains(QStringLiteral("local secret")));
    EXPECT_EQ(s.opened, QList<QUrl>{});
}

TEST(WebBrowser, AFailedLinkIsNotKeptInTheHistory)
{
    PageServer server;
    const QByteArray dead = QStringLiteral("http://127.0.0.1:%1/gone").arg(freedPort()).toUtf8();
    server.page(QStringLiteral("/one"), titled(QStringLiteral("One"), "<p><a href=\"/two\">second</a></p>"));
    server.page(QStringLiteral("/two"), titled(QStringLiteral("Two"), "<p><a href=\"" + dead + "\">broken</a></p>"));
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/one"))));
    ASSERT_TRUE(s.waitIdle());
    EXPECT_FALSE(s.browser->backButton()->isEnabled()) << "nothing to go back to";
    s.clickLink(QStringLiteral("second"));
    ASSERT_TRUE(s.waitIdle());
    ASSERT_EQ(s.title(), QStringLiteral("Two"));

    s.clickLink(QStringLiteral("broken"));
    ASSERT_TRUE(s.waitIdle());
    ASSERT_TRUE(s.showsError()) << s.web()->shownText().toStdString();
    EXPECT_TRUE(s.browser->backButton()->isEnabled());
    EXPECT_FALSE(s.browser->forwardButton()->isEnabled());

    // Open in Browser names the address that failed, not the page before.
    s.tap(s.browser->actionButton());
    ASSERT_EQ(UIActionSheet::visibleActionSheets().size(), 1u);
    UIActionSheet::visibleActionSheets().front()->userTappedButtonAtIndex(0);
    settle();
    EXPECT_EQ(s.opened, QList<QUrl>{QUrl(QString::fromUtf8(dead))});

    // Refresh tries the failed address again, and fails again.
    s.tap(s.browser->refreshButton());
    ASSERT_TRUE(s.waitIdle());
    EXPECT_TRUE(s.showsError());

    s.tap(s.browser->backButton());
    ASSERT_TRUE(s.waitIdle());
    EXPECT_EQ(s.title(), QStringLiteral("Two")) << "back from the error is the page before it";
    EXPECT_TRUE(s.browser->backButton()->isEnabled());
    s.tap(s.browser->backButton());
    ASSERT_TRUE(s.waitIdle());
    EXPECT_EQ(s.title(), QStringLiteral("One"));
    EXPECT_FALSE(s.browser->backButton()->isEnabled());
    EXPECT_TRUE(s.browser->forwardButton()->isEnabled());
    s.tap(s.browser->forwardButton());
    ASSERT_TRUE(s.waitIdle());
    EXPECT_EQ(s.title(), QStringLiteral("Two"));
    EXPECT_FALSE(s.browser->forwardButton()->isEnabled()) << "the failed load is not ahead either";
}

TEST(WebBrowser, AFirstLoadThatFailsLeavesNothingToGoBackTo)
{
    const QUrl dead(QStringLiteral("http://127.0.0.1:%1/").arg(freedPort()));
    BrowserScene s(VazWebView::initWithURL(dead));
    ASSERT_TRUE(s.waitIdle());
    ASSERT_TRUE(s.showsError());
    EXPECT_FALSE(s.browser->backButton()->isEnabled());
    EXPECT_FALSE(s.browser->forwardButton()->isEnabled());
    EXPECT_EQ(s.web()->currentURL(), dead);
}

TEST(WebBrowser, LinksOfARedirectedPageResolveAgainstWhereItWasFound)
{
    PageServer server;
    server.redirect(QStringLiteral("/"), "/en/index.html");
    server.page(QStringLiteral("/en/index.html"),
                titled(QStringLiteral("Home"), "<p><a href=\"contact.html\">contact</a> <a href=\"mailto:help@quovan.example?subject=Hi\">mail</a></p>"));
    server.page(QStringLiteral("/en/contact.html"), titled(QStringLiteral("Contact")));
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/"))));
    ASSERT_TRUE(s.waitIdle());
    ASSERT_EQ(s.title(), QStringLiteral("Home"));
    EXPECT_EQ(s.web()->currentURL(), server.url(QStringLiteral("/en/index.html")));

    // A mail link goes to the user's mail program; the page stays.
    s.clickLink(QStringLiteral("mail"));
    EXPECT_EQ(s.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:help@quovan.example?subject=Hi"))});
    EXPECT_FALSE(s.web()->isLoading());
    EXPECT_EQ(s.title(), QStringLiteral("Home"));

    s.clickLink(QStringLiteral("contact"));
    ASSERT_TRUE(s.waitIdle());
    EXPECT_EQ(s.title(), QStringLiteral("Contact"));
    EXPECT_EQ(server.requests().last(), QStringLiteral("/en/contact.html"));
}

TEST(WebBrowser, AnErrorStatusWithoutABodyShowsTheStatus)
{
    PageServer server;
    PageServer::Route gone;
    gone.status = 404;
    server.route(QStringLiteral("/gone"), gone);
    PageServer::Route busy;
    busy.status = 503;
    busy.body = "\r\n  ";
    server.route(QStringLiteral("/busy"), busy);
    PageServer::Route explained = gone;
    explained.body = "<p>Nothing here</p>";
    server.route(QStringLiteral("/explained"), explained);
    BrowserScene s(VazWebView::initWithHTMLString(QStringLiteral("<p>start</p>")));
    for (const auto& [path, says] : {std::pair{"/gone", "404 (Not Found)"}, std::pair{"/busy", "503 (Service Unavailable)"}}) {
        s.open(server.url(QString::fromLatin1(path)));
        EXPECT_TRUE(s.showsError()) << path;
        EXPECT_TRUE(s.web()->shownText().contains(QString::fromLatin1(says))) << s.web()->shownText().toStdString();
        EXPECT_EQ(s.title(), QString());
    }
    s.open(server.url(QStringLiteral("/explained")));
    EXPECT_EQ(s.web()->shownText(), QStringLiteral("Nothing here")) << "a body of its own is the page";
}

TEST(WebBrowser, TheSpinnerShowsOnTheLightBar)
{
    PageServer server;
    server.route(QStringLiteral("/stall"), {PageServer::Kind::Silent, {}});
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/stall"))));
    ASSERT_TRUE(s.browser->spinner()->isAnimating());
    const QImage bar = grabView(s.browser->statusbar());
    const QRect spot = s.browser->spinner()->geometry().translated(s.browser->spinner()->parentWidget()->mapTo(
        s.browser->statusbar(), QPoint(0, 0)));
    const QColor background = bar.pixelColor(spot.left() - 4, spot.center().y());
    int darker = 0;
    for (int y = spot.top(); y <= spot.bottom(); ++y)
        for (int x = spot.left(); x <= spot.right(); ++x)
            if (bar.pixelColor(x, y).lightness() < background.lightness() - 60)
                ++darker;
    EXPECT_GT(darker, 10) << "the spinner's strokes stand out from the bar";
}

// A picture file written for a test.
QByteArray pngOf(Qt::GlobalColor colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    return png;
}

int pixelsOf(const QImage& shot, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == colour)
                ++n;
    return n;
}

TEST(WebBrowser, ARemotePageDrawsNoLocalPictureAndOpensNoLocalFile)
{
    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("red.png"));
    const QString blue = dir.filePath(QStringLiteral("blue.png"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    for (const auto& [path, colour] : {std::pair{red, Qt::red}, std::pair{blue, Qt::blue}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngOf(colour));
    }
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Should anything open the FIFO, a writer lets it go after a while, and says so.
    std::atomic<bool> done{false}, hadToRelease{false};
    std::thread watchdog([&] {
        for (int i = 0; !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (i < 100)
                continue;
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                hadToRelease = true;
                ::close(fd);
            }
        }
    });

    PageServer server;
    const QByteArray fileRed = QUrl::fromLocalFile(red).toEncoded();
    const QByteArray fileFifo = QUrl::fromLocalFile(fifo).toEncoded();
    server.page(QStringLiteral("/page"),
                titled(QStringLiteral("Page"), "<p><img src=\"" + fileRed + "\" width=40 height=40><img src=\"" +
                                                   QFile::encodeName(blue) + "\" width=40 height=40><img src=\"" + fileFifo +
                                                   "\"><img src=\"" + QFile::encodeName(fifo) +
                                                   "\"></p><link rel=\"stylesheet\" href=\"" + fileFifo + "\">"));
    BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/page"))));
    ASSERT_TRUE(s.waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.web()->imagesLoading() == 0; }, 5000));
    const QImage shot = grabView(s.web());
    done = true;
    watchdog.join();
    EXPECT_FALSE(hadToRelease) << "a local FIFO was opened";
    EXPECT_EQ(s.title(), QStringLiteral("Page"));
    EXPECT_EQ(pixelsOf(shot, QColor(Qt::red)), 0);
    EXPECT_EQ(pixelsOf(shot, QColor(Qt::blue)), 0);
    // The root-relative names went to the page's server, the file names nowhere.
    EXPECT_TRUE(server.requests().contains(QString::fromUtf8(QFile::encodeName(blue))));
    EXPECT_EQ(server.requests().size(), 3) << server.requests().join(QLatin1Char(' ')).toStdString();
}

TEST(WebBrowser, APageTricklingInEndsAtItsDeadline)
{
    PageServer server;
    PageServer::Route slow;
    slow.kind = PageServer::Kind::Trickle;
    slow.body = titled(QStringLiteral("Slow"));
    slow.trickleMs = 200; // never quiet long enough for the idle time-out
    server.route(QStringLiteral("/slow"), slow);
    PageServer::Route slowImage = slow;
    slowImage.contentType = "image/png";
    slowImage.body = pngOf(Qt::green);
    server.route(QStringLiteral("/slow.png"), slowImage);
    server.page(QStringLiteral("/one"), titled(QStringLiteral("One"), "<img src=\"slow.png\">"));

    BrowserScene s(VazWebView::initWithHTMLString(QStringLiteral("<p>start</p>")));
    s.web()->setDeadline(1);
    s.web()->loadRequest(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(s.web()->isLoading());
    QTest::qWait(600);
    EXPECT_TRUE(s.web()->isLoading()) << "within its deadline";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.web()->isLoading(); }, 3000));
    ASSERT_TRUE(s.waitIdle());
    EXPECT_TRUE(s.web()->shownText().contains(QStringLiteral("did not answer in time"))) << s.web()->shownText().toStdString();

    // The page's images share the page's deadline.
    s.open(server.url(QStringLiteral("/one")));
    EXPECT_EQ(s.title(), QStringLiteral("One"));
    EXPECT_EQ(s.web()->imagesLoading(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.web()->imagesLoading() == 0; }, 3000));
    EXPECT_TRUE(s.web()->pageImage(server.url(QStringLiteral("/slow.png"))).isNull());
    EXPECT_EQ(s.title(), QStringLiteral("One"));
}

TEST(WebBrowser, FromATextWithoutTheBottomBar)
{
    auto browser = VazWebView::initWithHTMLString(QStringLiteral("<html><head><title>Offline</title></head><p>Kept text</p></html>"));
    browser->bHideToolbar = true;
    BrowserScene s(browser);
    EXPECT_EQ(browser->toolbar(), nullptr);
    EXPECT_EQ(browser->requestURL(), QUrl());
    EXPECT_TRUE(s.web()->shownText().contains(QStringLiteral("Kept text")));
    EXPECT_EQ(s.title(), QStringLiteral("Offline"));
    EXPECT_EQ(s.web()->currentURL(), QUrl());
    const double h = browser->statusbar()->frame().height();
    const CGRect page = s.web()->frame();
    EXPECT_DOUBLE_EQ(page.y(), h);
    EXPECT_DOUBLE_EQ(browser->view()->bounds().height() - (page.y() + page.height()), h) << "a strip stays free";
}

TEST(WebBrowser, ReplacingAToolbarItem)
{
    UIToolbar bar;
    auto a = UIBarButtonItem::withTitle(QStringLiteral("A"));
    auto b = UIBarButtonItem::withTitle(QStringLiteral("B"));
    auto c = UIBarButtonItem::withTitle(QStringLiteral("C"));
    bar.setItems({a, b, a});
    replaceToolbarItem(&bar, a, c);
    EXPECT_EQ(bar.items(), (std::vector<UIBarButtonItemPtr>{c, b, a})) << "only the first";
    replaceToolbarItem(&bar, UIBarButtonItem::withTitle(QStringLiteral("A")), b);
    replaceToolbarItem(&bar, nullptr, b);
    EXPECT_EQ(bar.items(), (std::vector<UIBarButtonItemPtr>{c, b, a})) << "a look-alike or none changes nothing";
}

TEST(WebBrowser, ScreenshotsInBothIdioms)
{
    PageServer server;
    server.page(QStringLiteral("/about"), titled(QStringLiteral("About Quovan"), "<h1>Quovan</h1><p>Data usage, measured.</p>"));
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)})
    for (bool smallest : {false, true}) {
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
        const QString name = QString::fromLatin1(idiom == UIUserInterfaceIdiomPad ? "pad" : "phone") +
                             QString::fromLatin1(smallest ? "_smallest" : "");
        BrowserScene s(VazWebView::initWithURL(server.url(QStringLiteral("/about"))));
        if (smallest)
            s.window.setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        ASSERT_TRUE(s.waitIdle());
        settle();
        const QImage shot = grabView(&s.window);
        saveScreenshotIfAsked(shot, QStringLiteral("web_browser_%1").arg(name));
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_GT(distinctColours(shot), 4);
        EXPECT_TRUE(labelsFit(&s.window)) << name.toStdString();
    }
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
}

} // namespace
} // namespace quovan
