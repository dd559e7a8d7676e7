// The worst stall of the main thread while the web view loads a page from a
// loopback server (run in a thread of its own): the hostile pages, which it
// refuses, and pages just within its limits, which it shows with their images.
// The stall is the longest gap between ticks of a 1 ms timer, from the load's
// start until the page and its images are in and drawn.
#include "platform/ui/UIKit.h"
#include "tests/web_browser/PageServer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "tests/support/BenchMain.h"

namespace quovan {
namespace {

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

QByteArray nested(const QByteArray& open, const QByteArray& close, int levels)
{
    return "<html><body>" + repeated(open, levels) + "x" + repeated(close, levels) + "</body></html>";
}

struct Page {
    const char* name;
    QByteArray html;
};

std::vector<Page> pages()
{
    const WebPageLimits& limits = UIWebView::pageLimits();
    const QByteArray table = "<table><tr><td>", tableEnd = "</td></tr></table>";
    QByteArray images;
    for (int i = 0; i < limits.images; ++i)
        images += "<img src=\"/dot" + QByteArray::number(i) + ".png\">";
    // Nests of tables as deep as allowed, as many as the weight allows.
    const QByteArray deepTables = repeated(table, limits.tableDepth) + "x" + repeated(tableEnd, limits.tableDepth);
    const int nests = limits.weight / int(scanWebPage(QString::fromLatin1(deepTables)).weight);
    const QByteArray paragraph = "<p>Data usage, measured.</p>";
    const int paragraphs = std::min(limits.weight - 10, limits.textChars / scanWebPage(QString::fromLatin1(paragraph)).textChars);
    return {
        {"hostile: 20 nested tables", nested(table, tableEnd, 20)},
        {"hostile: 1,000 nested tables", nested(table, tableEnd, 1000)},
        {"hostile: 1,000 images", "<p>" + repeated("<img src=\"/dot0.png\">", 1000) + "</p>"},
        {"hostile: 5,000 images", "<p>" + repeated("<img src=\"/dot0.png\">", 5000) + "</p>"},
        {"hostile: 200,000 nested divs", nested("<div>", "</div>", 200000)},
        {"hostile: 50,000 nested lists", nested("<ul><li>", "</li></ul>", 50000)},
        {"limit: tables nested as deep as allowed, as many as allowed", "<body>" + repeated(deepTables, nests) + "</body>"},
        {"limit: 200 distinct images", "<p>" + images + "</p>"},
        {"limit: as many paragraphs as allowed", repeated(paragraph, paragraphs)},
        {"limit: divs nested as deep as allowed", nested("<div>", "</div>", limits.depth - 2)},
        {"limit: one paragraph of the most text", "<p>" + repeated("usage ", limits.textChars / 5) + "</p>"},
    };
}

struct Refusals : UIWebViewDelegate {
    bool refused = false;
    void webViewDidFailLoadWithError(UIWebView*, const QString& error) override
    {
        refused = error.contains(QStringLiteral("too complex"));
    }
};

void webPageStall(benchmark::State& state)
{
    const Page page = pages()[size_t(state.range(0))];
    // The server lives in a thread of its own, so that its writing is not counted.
    QThread thread;
    thread.start();
    QObject context;
    context.moveToThread(&thread);
    PageServer* server = nullptr;
    QMetaObject::invokeMethod(&context, [&] {
        server = new PageServer();
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        dot.save(&buffer, "PNG");
        for (int i = 0; i < 200; ++i)
            server->route(QStringLiteral("/dot%1.png").arg(i), {PageServer::Kind::Page, png, "image/png"});
        server->page(QStringLiteral("/page"), page.html);
    }, Qt::BlockingQueuedConnection);
    QUrl url;
    QMetaObject::invokeMethod(&context, [&] { url = server->url(QStringLiteral("/page")); }, Qt::BlockingQueuedConnection);

    double worst = 0, total = 0;
    bool shown = false;
    for (auto _ : state) {
        UIWebView web(CGRect(0, 0, 390, 600));
        Refusals refusals;
        web.setDelegate(&refusals);
        web.show();
        QCoreApplication::processEvents();
        QElapsedTimer clock, gap;
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed());
            gap.restart();
        });
        tick.start(1);
        clock.start();
        gap.start();
        web.loadRequest(url);
        if (!QTest::qWaitFor([&] { return !web.isLoading() && web.imagesLoading() == 0; }, 30000)) {
            state.SkipWithError("the page did not end in 30 s");
            break;
        }
        web.repaint();
        QTest::qWait(200); // the layout's later steps and the paint
        longest = std::max(longest, gap.nsecsElapsed());
        tick.stop();
        worst = std::max(worst, longest / 1e6);
        total = std::max(total, clock.nsecsElapsed() / 1e6 - 200);
        shown = !refusals.refused;
    }
    state.SetLabel(page.name);
    state.counters["worst_stall_ms"] = worst;
    state.counters["load_ms"] = total;
    state.counters["shown"] = shown;
    QMetaObject::invokeMethod(&context, [&] { delete server; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}
BENCHMARK(webPageStall)->DenseRange(0, 10)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quovan

QUOVAN_WIDGETS_BENCHMARK_MAIN()
