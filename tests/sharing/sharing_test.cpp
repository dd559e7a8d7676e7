// Sharing a result: which choices post to the sharing service and what each
// then does, the service's replies, the e-mail with hostile and missing
// values, availability without commands, and a replaced share's request.
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/Resources.h"
#include "platform/ui/MFMailComposeViewController.h"
#include "platform/ui/MFMessageComposeViewController.h"
#include "platform/ui/SLComposeViewController.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/screens/TarvikShareMenuVC.h"
#include "speedtest/screens/TarvikShareResults.h"
#include "tests/sharing/ShareBench.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SendCommands.h"
#include "tests/support/QtWarnings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrlQuery>
#include <gtest/gtest.h>

QUOVAN_FAIL_TESTS_ON_QT_WARNINGS()

namespace quovan {
namespace {

QString clipboardText()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

// Starts the share and waits until its request (if any) has ended.
std::shared_ptr<TarvikShareResults> share(ShareBench& b, int section, int row, const QVariantMap& record = ShareBench::record())
{
    auto s = TarvikShareResults::initWithVC(b.screen);
    s->showSharedResults(record, NSIndexPath::indexPathForRow(row, section));
    EXPECT_TRUE(waitUntil([&] { return !s->isPosting(); }));
    settle();
    return s;
}

TEST(Sharing, EachChoicePostsAtMostOnceAndEndsInItsShare)
{
    const QString link = QString::fromLatin1(ShareBench::link());
    const struct {
        int section, row;
        int posts;
        const char* presented; // the composer's class, or "" for none
    } choices[] = {
        {0, 0, 0, "MFMailComposeViewController"}, {0, 1, 1, "SLComposeViewController"},
        {0, 2, 1, "SLComposeViewController"},     {1, 0, 1, "MFMessageComposeViewController"},
        {1, 1, 1, ""},                            {2, 0, 0, ""},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(testing::Message() << "choice " << c.section * 10 + c.row);
        ShareBench b;
        QGuiApplication::clipboard()->setText(QStringLiteral("old clipboard"));
        auto s = share(b, c.section, c.row);
        EXPECT_EQ(b.posts().size(), c.posts);
        EXPECT_TRUE(b.takeAlerts().isEmpty());
        UIViewController* shown = b.presented();
        EXPECT_EQ(shown ? QString::fromLatin1(shown->metaObject()->className()).remove(QStringLiteral("quovan::"))
                        : QString(),
                  QString::fromLatin1(c.presented));
        const int choice = c.section * 10 + c.row;
        EXPECT_EQ(clipboardText(), choice == ShareChoiceCopyLink ? link : QStringLiteral("old clipboard"))
            << "copy link puts the reply there exactly, its line break included";
        if (auto* mail = dynamic_cast<MFMailComposeViewController*>(shown)) {
            EXPECT_EQ(mail->message().subject, QStringLiteral("Speed Test Results"));
            EXPECT_TRUE(mail->message().isHTML);
            EXPECT_TRUE(mail->message().body.contains(QStringLiteral("10.00 Mbps")));
            EXPECT_TRUE(mail->message().toRecipients.isEmpty());
        }
        if (auto* sheet = dynamic_cast<SLComposeViewController*>(shown)) {
            EXPECT_EQ(sheet->serviceType(), choice == 1 ? SLServiceTypeFacebook : SLServiceTypeTwitter);
            EXPECT_EQ(sheet->initialText(), choice == 1 ? QStringLiteral("Check out my Mobile Speed Test Results.")
                                                        : QStringLiteral("Check out my Mobile Speed Test Results. #tarvik"));
            // The post attaches the link as an address, without the reply's line break.
            auto* body = sheet->view()->findChild<QTextBrowser*>();
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->toPlainText().split(QLatin1Char('\n')).last().toStdString(), link.trimmed().toStdString());
        }
        if (auto* sms = dynamic_cast<MFMessageComposeViewController*>(shown)) {
            EXPECT_EQ(sms->body(), QStringLiteral("Check out my Mobile Speed Test Results. ") + link);
        }
        EXPECT_EQ(s->resultURL(), c.posts ? link : QString());
    }
}

TEST(Sharing, ThePostCarriesTheRecordWithTestedDate)
{
    ShareBench b;
    share(b, 1, 1);
    ASSERT_EQ(b.posts().size(), 1);
    const HttpStandInRequest r = b.posts().front(); // a copy: posts() returns a list of its own
    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(r.header("Content-Length"), QByteArray::number(r.body.size()));
    const auto json = r.jsonBody();
    ASSERT_TRUE(json);
    EXPECT_FALSE(json->contains("test_date"));
    EXPECT_EQ(json->value("tested_date").toString(), QStringLiteral("2026-12-19 09:30:05"));
    EXPECT_EQ(json->value("test_name").toString(), QStringLiteral("Home Wi-Fi"));
    EXPECT_EQ(json->value("hops").toInt(), 12);
}

TEST(Sharing, RepliesThatCannotBeUsedAreToldAndShareNothing)
{
    const QString serverError = QStringLiteral("Sharing Server Error|Error Creating Speed Test Share Results on Server");
    const QString unexpected = QStringLiteral("Sharing Server Error|Unexpected Share Results From Server");
    HttpStandInRoute closed = HttpStandInRoute::text("x", 200, "text/plain");
    closed.close = HttpStandInRoute::Close::BeforeReply;
    HttpStandInRoute cut = HttpStandInRoute::text(QByteArray(4000, 'a'), 200, "text/plain");
    cut.close = HttpStandInRoute::Close::MidBody;
    const struct {
        const char* what;
        HttpStandInRoute route;
        QString alert;     // empty: no alert
        QString clipboard; // after copy link
    } cases[] = {
        {"404", HttpStandInRoute::text("gone", 404), serverError, "old"},
        {"500", HttpStandInRoute::text("broken", 500), serverError, "old"},
        {"closed", closed, serverError, "old"},
        {"cut short", cut, serverError, "old"},
        {"not UTF-8", HttpStandInRoute::text("https://share.test/\xff\xfe", 200, "text/plain"), unexpected, "old"},
        {"over 64 KiB", HttpStandInRoute::text(QByteArray(64 * 1024 + 1, 'a'), 200, "text/plain"), unexpected, "old"},
        {"64 KiB", HttpStandInRoute::text(QByteArray(64 * 1024, 'a'), 200, "text/plain"), QString(), QString(64 * 1024, 'a')},
        {"empty", HttpStandInRoute::text("", 200, "text/plain"), QString(), ""},
        {"UTF-8", HttpStandInRoute::text("https://share.test/r/\xc3\xa9", 201, "text/plain"), QString(),
         QStringLiteral("https://share.test/r/\u00e9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [section, row] : {std::pair{1, 1}, std::pair{0, 1}}) {
            ShareBench b;
            b.reply(c.route);
            QGuiApplication::clipboard()->setText(QStringLiteral("old"));
            share(b, section, row);
            // Qt's client sends a request once more when the connection closes before any reply.
            EXPECT_EQ(b.posts().size(), QByteArray(c.what) == "closed" ? 2 : 1);
            EXPECT_EQ(b.takeAlerts(), c.alert.isEmpty() ? QStringList() : QStringList{c.alert});
            if (section == 1) {
                EXPECT_EQ(clipboardText(), c.clipboard);
            } else {
                EXPECT_EQ(b.presented() != nullptr, c.alert.isEmpty()) << "the post only follows a usable link";
            }
        }
    }
    // No sharing address at all: the same alert, nothing on the clipboard.
    ShareBench b;
    UserDefaults::standard().setObject(QString(), QStringLiteral("Speed Test Sharing Address"));
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    share(b, 1, 1);
    EXPECT_EQ(b.takeAlerts(), QStringList{serverError});
    EXPECT_EQ(clipboardText(), QStringLiteral("old"));
}

TEST(Sharing, WithoutCommandsNothingIsPostedForAShareThatCannotHappen)
{
    const struct {
        int section, row;
        QString alert;
    } cases[] = {
        {0, 1, "No Facebook Account|Posting to Facebook is not set up on this computer."},
        {0, 2, "No Twitter Account|Posting to Twitter is not set up on this computer."},
        {1, 0, "Messaging Error|Device not configured to send SMS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert.toStdString());
        ShareBench b(false);
        share(b, c.section, c.row);
        EXPECT_EQ(b.takeAlerts(), QStringList{c.alert});
        EXPECT_TRUE(b.posts().isEmpty());
        EXPECT_EQ(b.presented(), nullptr);
    }

    // E-mail goes to the user's mail program; only when it cannot be opened, an alert.
    ShareBench b(false);
    share(b, 0, 0);
    EXPECT_TRUE(b.posts().isEmpty());
    EXPECT_EQ(b.presented(), nullptr);
    ASSERT_EQ(b.opened.size(), 1);
    const QUrl mailto = b.opened.front();
    EXPECT_EQ(mailto.scheme(), QStringLiteral("mailto"));
    const QUrlQuery q(mailto);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Speed Test Results"));
    const QString body = q.queryItemValue("body", QUrl::FullyDecoded);
    for (const char* v : {"Home Wi-Fi", "24 ms", "10.00 Mbps", "8.00 Mbps", "Hops: 12", "WiFi", "London, GB",
                          "127.0.0.2", "127.0.0.1"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(v))) << v << " in " << body.toStdString();
    EXPECT_TRUE(b.takeAlerts().isEmpty());

    b.openerAnswer = false;
    share(b, 0, 0);
    EXPECT_EQ(b.takeAlerts(), QStringList{"Mail Error|No mail program could be opened for the results."});
}

TEST(SharingEmail, TenValuesInOrderEscapedAndEmptyWhenAbsentOrWrong)
{
    EXPECT_EQ(TarvikShareResults::emailValues(ShareBench::record()).mid(2),
              (QStringList{"24 ms", "10.00 Mbps", "8.00 Mbps", "12", "WiFi", "London, GB", "127.0.0.2", "127.0.0.1"}));

    QVariantMap hostile = ShareBench::record();
    hostile[SpeedTestResult::kTestName] = QStringLiteral("<script>alert(1)</script> %@ & \"q\"");
    hostile[SpeedTestResult::kServerCity] = QStringLiteral("%@%@");
    hostile[SpeedTestResult::kInterface] = 3;
    hostile.remove(SpeedTestResult::kHops);
    const auto html = TarvikShareResults::emailHtml(hostile);
    ASSERT_TRUE(html);
    EXPECT_FALSE(html->contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html->contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; %@ &amp; &quot;q&quot;")));
    EXPECT_TRUE(html->contains(QStringLiteral(">%@%@, GB<"))) << "inserted values are not filled again";
    EXPECT_TRUE(html->contains(QStringLiteral(">?<"))) << "no hops";
    EXPECT_TRUE(html->contains(QStringLiteral(">Cellular<")));
    EXPECT_TRUE(html->contains(QStringLiteral(">127.0.0.1<"))) << "the tenth value in its place";

    const QVariantMap wrong = {
        {SpeedTestResult::kTestName, 42},
        {SpeedTestResult::kTestDate, QStringLiteral("yesterday")},
        {SpeedTestResult::kInterface, QStringLiteral("2")},
        {SpeedTestResult::kPing, QStringLiteral("fast")},
        {SpeedTestResult::kDownloadRate, qQNaN()},
        {SpeedTestResult::kUploadRate, qInf()},
        {SpeedTestResult::kHops, 12.5},
        {SpeedTestResult::kServerCity, QVariantList{1}},
        {SpeedTestResult::kServerIp, true},
    };
    const QStringList values = TarvikShareResults::emailValues(wrong);
    EXPECT_EQ(values, (QStringList{"", "", "", "", "", "?", "", "", "", ""}));
    const QString text = TarvikShareResults::emailPlainText(wrong);
    for (const char* bad : {"nan", "inf", "(null)", "EB"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(bad), Qt::CaseInsensitive)) << bad;
}

TEST(SharingEmail, ATemplateThatCannotBeFilledMeansNoComposer)
{
    const struct {
        const char* what;
        const char* content; // nullptr: no template
    } cases[] = {
        {"missing", nullptr},
        {"nine", "%@ %@ %@ %@ %@ %@ %@ %@ %@"},
        {"eleven", "%@ %@ %@ %@ %@ %@ %@ %@ %@ %@ %@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        if (c.content) {
            QFile f(dir.filePath("TarvikResultsMail.html"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        Resources::setRootForTesting(dir.path());
        ShareBench b;
        share(b, 0, 0);
        Resources::setRootForTesting(QString());
        EXPECT_EQ(b.presented(), nullptr);
        EXPECT_TRUE(b.posts().isEmpty());
    }
}

TEST(Sharing, AShareReplacedWhileItsRequestRunsIsNeverCalledBack)
{
    ShareBench b;
    HttpStandInRoute slow = HttpStandInRoute::text(ShareBench::link(), 200, "text/plain");
    slow.delayMs = 100;
    b.reply(slow);
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    auto first = TarvikShareResults::initWithVC(b.screen);
    first->showSharedResults(ShareBench::record(), NSIndexPath::indexPathForRow(1, 1)); // copy link
    ASSERT_TRUE(b.service.waitForRequests(1));
    first = TarvikShareResults::initWithVC(b.screen); // the older one goes
    first->showSharedResults(ShareBench::record(), NSIndexPath::indexPathForRow(0, 1)); // a text message
    ASSERT_TRUE(waitUntil([&] { return b.presented() != nullptr; }));
    settle();
    EXPECT_EQ(clipboardText(), QStringLiteral("old"));
    EXPECT_EQ(b.posts().size(), 2);
    EXPECT_TRUE(b.takeAlerts().isEmpty());
}

TEST(Sharing, ComposersEndingSendTheirEvents)
{
    Analytics::sharedInstance().resetForTesting();
    Analytics::sharedInstance().trackerWithTrackingId(QStringLiteral("test"));
    static QStringList logged;
    logged.clear();
    setLogSinkForTesting([](const QString& line) { logged << line; });
    {
        ShareBench b;
        share(b, 1, 0);
        auto* sms = dynamic_cast<MFMessageComposeViewController*>(b.presented());
        ASSERT_NE(sms, nullptr);
        sms->cancel();
        settle();
        EXPECT_EQ(b.presented(), nullptr) << "dismissed";
        EXPECT_TRUE(Analytics::sharedInstance().pendingHits().empty());
        EXPECT_TRUE(logged.join('\n').contains(QStringLiteral("Canceled SMS Message")));

        share(b, 0, 1);
        auto* sheet = dynamic_cast<SLComposeViewController*>(b.presented());
        ASSERT_NE(sheet, nullptr);
        sheet->cancel();
        settle();
        EXPECT_TRUE(Analytics::sharedInstance().pendingHits().empty()) << "a cancelled post sends no event";
    }
    setLogSinkForTesting(nullptr);
    Analytics::sharedInstance().resetForTesting();
}

TEST(Sharing, AFailedSendKeepsEachComposerOpenAndSendsNoEvent)
{
    Analytics::sharedInstance().resetForTesting();
    Analytics::sharedInstance().trackerWithTrackingId(QStringLiteral("test"));
    const struct {
        int section, row;
    } choices[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}}; // mail, Facebook, Twitter, SMS
    for (const auto& c : choices) {
        SCOPED_TRACE(testing::Message() << "choice " << c.section * 10 + c.row);
        ShareBench b;
        SendCommands commands;
        auto s = share(b, c.section, c.row);
        auto* composer = dynamic_cast<ComposerViewController*>(b.presented());
        ASSERT_NE(composer, nullptr);
        SendCommands::setAll(commands.refusing());
        EXPECT_TRUE(SendCommands::sendAndAnswerNotSent(composer, QStringLiteral("refused: no recipient")));
        EXPECT_EQ(b.presented(), static_cast<UIViewController*>(composer)) << "the composer stays open";
        EXPECT_TRUE(Analytics::sharedInstance().pendingHits().empty()) << "nothing was shared";
    }
    Analytics::sharedInstance().resetForTesting();
}

TEST(ShareMenu, EachButtonReportsItsIndexPathAndTheMenuFits)
{
    struct Recorder : TarvikShareMenuDelegate {
        std::vector<NSIndexPath> chosen;
        void shareMenuViewDidSelectRowAtIndexPath(TarvikShareMenuVC*, const NSIndexPath& ip) override { chosen.push_back(ip); }
    };
    for (int idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad}) {
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
        auto menu = std::make_shared<TarvikShareMenuVC>();
        auto recorder = std::make_shared<Recorder>();
        menu->setDelegate(recorder);
        UIView* view = menu->view();
        EXPECT_EQ(menu->screenName(), QStringLiteral("Share Menu (Pro)"));
        ASSERT_EQ(menu->buttons().size(), 6u);
        for (UIButton* button : menu->buttons())
            tapView(button);
        EXPECT_EQ(recorder->chosen, (std::vector<NSIndexPath>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}}));
        const QImage shot = grabView(view);
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_TRUE(labelsFit(view));
        saveScreenshotIfAsked(shot, QString("share_menu_%1").arg(idiom));
    }
    // Without a delegate a tap does nothing.
    auto lonely = std::make_shared<TarvikShareMenuVC>();
    lonely->view();
    tapView(lonely->buttons().front());
}

} // namespace
} // namespace quovan
