// The pass that tells how costly a page is to lay out, and the pages the
// browser refuses or shows for it.
#include "platform/ui/UIKit.h"
#include "platform/ui/WebPageScan.h"
#include "tests/support/ScreenTest.h"
#include "tests/web_browser/PageServer.h"
#include "toolkit/ui/VazWebView.h"

#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

QByteArray nested(const QByteArray& open, const QByteArray& close, int levels)
{
    return "<html><body>" + repeated(open, levels) + "x" + repeated(close, levels) + "</body></html>";
}

TEST(WebPageScan, CountsNestingAsTheLayoutWouldNest)
{
    struct Case {
        const char* html;
        int elements, depth, tableDepth, images;
    } cases[] = {
        {"<p>a<p>b<p>c", 3, 1, 0, 0},                                   // paragraphs end where the next starts
        {"<ul><li>a<li>b<li><ul><li>c</ul></ul>", 6, 4, 0, 0},          // items inside their list only
        {"<table><tr><td>a<td>b<tr><td>c</table><div>d</div>", 7, 3, 1, 0},
        {"<table><tr><td><table><tr><td>x</table></table>", 6, 6, 2, 0},
        {"<div><b><i>x</div><div>y</div>", 4, 3, 0, 0},                 // an end tag closes what was left open in it
        {"<DIV>a</div></span></div><div>b</DIV>", 2, 1, 0, 0},          // stray end tags change nothing
        {"<img src=a><br><img src='b>'/><hr>", 4, 0, 0, 2},             // void elements and a quoted '>'
        {"<!-- <div><div> --><script>if (a<b) '<div>'</script><p>", 2, 1, 0, 0},
        {"<style>div > p { }</style><title><b></title>a < b", 2, 0, 0, 0},
        {"<dl><dt>a<dd>b<dt>c</dl><select><option>1<option>2</select>", 7, 2, 0, 0},
        {"<div", 1, 1, 0, 0},
        {"< div>a <> b</", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const WebPageShape shape = scanWebPage(QString::fromLatin1(c.html));
        EXPECT_EQ(shape.elements, c.elements) << c.html;
        EXPECT_EQ(shape.depth, c.depth) << c.html;
        EXPECT_EQ(shape.tableDepth, c.tableDepth) << c.html;
        EXPECT_EQ(shape.images, c.images) << c.html;
        EXPECT_TRUE(shape.withinLimits) << c.html;
    }
    EXPECT_EQ(scanWebPage(u"<p>ab c</p>&amp;").textChars, 8);
    EXPECT_EQ(scanWebPage(u"<table><tr><td>x</table>").weight, 1 + 2 + 2) << "each table around an element doubles it";
}

TEST(WebPageScan, StopsAtTheFirstLimitPassed)
{
    WebPageLimits limits;
    limits.depth = 3;
    limits.tableDepth = 1;
    limits.weight = 10;
    limits.images = 2;
    limits.textChars = 5;
    struct Case {
        const char* html;
        bool within;
    } cases[] = {
        {"<div><div><div>x</div></div></div>", true},
        {"<div><div><div><div>x", false},
        {"<table><tr><td>x</table>", true},
        {"<table><tr><td><table>", false},
        {"<img><img>", true},
        {"<img><img><img>", false},
        {"abcde", true},
        {"abcdef", false},
        {"<b></b><b></b><b></b><b></b><b></b><b></b><b></b><b></b><b></b><b></b>", true},
        {"<b></b><b></b><b></b><b></b><b></b><b></b><b></b><b></b><b></b><b></b><b></b>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scanWebPage(QString::fromLatin1(c.html), limits).withinLimits, c.within) << c.html;
}

// The hostile pages: a small page whose layout would take minutes, from a
// loopback server, is refused with an error page; one within the limits shows.
TEST(WebBrowser, APageTooCostlyToLayOutIsRefused)
{
    const WebPageLimits& limits = UIWebView::pageLimits();
    QByteArray image = "<img src=\"dot.png\" width=4 height=4>";
    struct Case {
        const char* name;
        QByteArray html;
        bool shown;
    } cases[] = {
        {"20 nested tables", nested("<table><tr><td>", "</td></tr></table>", 20), false},
        {"1,000 nested tables", nested("<table><tr><td>", "</td></tr></table>", 1000), false},
        {"1,000 images", "<p>" + repeated(image, 1000) + "</p>", false},
        {"5,000 images", "<p>" + repeated(image, 5000) + "</p>", false},
        {"200,000 nested divs", nested("<div>", "</div>", 200000), false},
        {"50,000 nested lists", nested("<ul><li>", "</li></ul>", 50000), false},
        {"a long text", "<p>" + QByteArray(limits.textChars + 1, 'a') + "</p>", false},
        {"tables nested to the limit", nested("<table><tr><td>", "</td></tr></table>", limits.tableDepth), true},
        {"images to the limit", "<p>" + repeated(image, limits.images) + "</p>", true},
        {"divs nested to the limit", nested("<div>", "</div>", limits.depth - 2), true},
    };
    PageServer server;
    server.route(QStringLiteral("/dot.png"), {PageServer::Kind::Page, QByteArray(), "image/png"});
    auto browser = VazWebView::initWithHTMLString(QStringLiteral("<p>start</p>"));
    UIWindow window;
    auto root = std::make_shared<UIViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    root->presentViewController(browser, false);
    settle();
    UIWebView* web = browser->webView();
    int n = 0;
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/page%1").arg(n++);
        server.page(path, c.html);
        web->loadRequest(server.url(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !web->isLoading() && !browser->spinner()->isAnimating(); }, 10000)) << c.name;
        const bool refused = web->shownText().contains(QStringLiteral("The page is too complex to show"));
        EXPECT_EQ(refused, !c.shown) << c.name;
    }
    root->dismissViewControllerAnimated(false);
    settle();
}

TEST(WebBrowser, ImagesThatComeAreLaidOutTogether)
{
    PageServer server;
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    dot.save(&buffer, "PNG");
    QByteArray page = "<html><body><p>";
    const int count = UIWebView::pageLimits().images;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/dot%1.png").arg(i);
        server.route(path, {PageServer::Kind::Page, png, "image/png"});
        page += "<img src=\"" + path.toLatin1() + "\">";
    }
    server.page(QStringLiteral("/dots"), page + "</p></body></html>");
    UIWebView web(CGRect(0, 0, 390, 600));
    web.show();
    web.loadRequest(server.url(QStringLiteral("/dots")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !web.isLoading() && web.imagesLoading() == 0; }, 10000));
    EXPECT_EQ(web.pageImage(server.url(QStringLiteral("/dot7.png"))).pixelColor(0, 0), QColor(Qt::darkGreen));
    EXPECT_GE(web.imageRelayouts(), 1);
    EXPECT_LE(web.imageRelayouts(), 3) << "not once per image";
}

} // namespace
} // namespace quovan
