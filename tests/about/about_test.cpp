// The About screen as a user meets it: opened from the summary's info
// button, its rows, its mail with and without a mail command, rating, and
// the maker's page in the in-app browser.
#include "platform/foundation/UserDefaults.h"
#include "platform/services/RatingPrompt.h"
#include "platform/services/Resources.h"
#include "platform/ui/RatingPromptAlert.h"
#include "speedtest/screens/TarvikChooseSrvr.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SendCommands.h"
#include "tests/support/SummaryScene.h"
#include "tests/web_browser/PageServer.h"
#include "toolkit/ui/VazWebView.h"
#include "usage/screens/QuovanAboutVC.h"
#include "usage/screens/QuovanSettingsVC.h"
#include "usage/screens/QuovanUsingVC.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// The summary with About opened through its info button; addresses handed
// to the desktop are recorded instead (answered by `opens`).
struct AboutScene {
    UsageBench bench;
    SummaryScene summary;
    QList<QUrl> opened;
    bool opens = true;

    explicit AboutScene(int idiom = UIUserInterfaceIdiomPhone) : summary(bench, true, idiom)
    {
        UIApplication::setURLOpener([this](const QUrl& url) {
            opened.append(url);
            return opens;
        });
    }
    ~AboutScene()
    {
        UIApplication::setURLOpener([](const QUrl&) { return false; });
        UserDefaults::standard().removeObjectForKey(QStringLiteral("Mail Command"));
    }
    UIButton* infoButton() const
    {
        for (UIButton* b : summary.nav->navigationBar()->findChildren<UIButton*>())
            if (b->buttonType() == UIButtonTypeInfoLight && b->isVisible())
                return b;
        return nullptr;
    }
    bool open()
    {
        UIButton* info = infoButton();
        if (!info)
            return false;
        tapView(info);
        settle();
        return about() != nullptr;
    }
    UINavigationController* aboutNav() const
    {
        return dynamic_cast<UINavigationController*>(summary.tabs->presentedViewController());
    }
    QuovanAboutVC* about() const
    {
        UINavigationController* nav = aboutNav();
        return nav ? dynamic_cast<QuovanAboutVC*>(nav->viewControllers().front().get()) : nullptr;
    }
    UIViewController* onTop() const { return aboutNav() ? aboutNav()->presentedViewController() : nullptr; }
    void tapRow(int section, int row)
    {
        tapView(visibleCell(about()->tableView(), row, section));
        settle();
    }
};

QString queryItem(const QUrl& url, const char* key)
{
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

TEST(About, TheInfoButtonOpensItsRowTable)
{
    AboutScene s;
    ASSERT_TRUE(s.open());
    QuovanAboutVC* about = s.about();
    UITableView* table = about->tableView();
    struct Row {
        int section, row;
        const char* identifier;
        double height;
    } rows[] = {
        {0, 0, "Using", 45},  {0, 1, "Settings", 45}, {0, 2, "SpeedServer", 45}, {1, 0, "Rate", 45},
        {1, 1, "Friend", 45}, {1, 2, "Support", 45},  {2, 0, "About", 130},
    };
    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_EQ(table->numberOfRowsInSection(2), 1);
    for (const Row& r : rows) {
        UITableViewCell* cell = visibleCell(table, r.row, r.section);
        ASSERT_NE(cell, nullptr) << r.identifier;
        EXPECT_EQ(cell->reuseIdentifier(), QString::fromLatin1(r.identifier));
        EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(r.row, r.section)).height(), r.height) << r.identifier;
    }
    EXPECT_EQ(visibleCell(table, 0, 2), about->aboutCell());
    EXPECT_EQ(about->aboutCell()->appNameLbl->text(), QStringLiteral("Quovan Pro"));
    EXPECT_EQ(about->aboutCell()->versionLbl->text(), QStringLiteral("Version 1.0"));

    // Cancel closes it.
    UIBarButtonItemView* cancel = s.aboutNav()->navigationBar()->buttonWithText(QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    tapView(cancel);
    settle();
    EXPECT_EQ(s.summary.tabs->presentedViewController(), nullptr);
}

TEST(About, TheVersionCellReadsTheBundleVersion)
{
    QTemporaryDir dir;
    QFile plist(dir.filePath(QStringLiteral("Info.plist")));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                "<key>CFBundleShortVersionString</key><string>2</string>"
                "<key>CFBundleVersion</key><string>2.1</string></dict></plist>");
    plist.close();
    Resources::setRootForTesting(dir.path());
    auto about = std::make_shared<QuovanAboutVC>();
    about->view();
    Resources::setRootForTesting(QString());
    EXPECT_EQ(about->aboutCell()->versionLbl->text(), QStringLiteral("Version 2.1"));
}

TEST(About, TheLinksOpenTheirScreens)
{
    AboutScene s;
    ASSERT_TRUE(s.open());
    s.tapRow(0, 1);
    EXPECT_NE(dynamic_cast<QuovanSettingsVC*>(s.aboutNav()->topViewController()), nullptr);
    s.aboutNav()->popViewControllerAnimated(false);
    settle();
    s.tapRow(0, 2);
    EXPECT_NE(dynamic_cast<TarvikChooseSrvr*>(s.aboutNav()->topViewController()), nullptr);
    s.aboutNav()->popViewControllerAnimated(false);
    settle();
    s.tapRow(0, 0);
    EXPECT_NE(dynamic_cast<QuovanUsingVC*>(s.onTop()), nullptr);
}

TEST(About, FriendAndSupportThroughOurComposer)
{
    AboutScene s;
    UserDefaults::standard().setObject(QStringLiteral("/bin/true"), QStringLiteral("Mail Command"));
    UserDefaults::standard().setObject(QStringLiteral("help@quovan.test"), QuovanAboutVC::supportAddressSettingKey());
    ASSERT_TRUE(s.open());

    s.tapRow(1, 1);
    auto* composer = dynamic_cast<MFMailComposeViewController*>(s.onTop());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->message().subject, QStringLiteral("Manage Data Usage App"));
    EXPECT_EQ(composer->message().toRecipients, QStringList());
    EXPECT_TRUE(composer->message().isHTML);
    EXPECT_TRUE(composer->message().body.contains(QStringLiteral("Quovan Pro")));
    composer->cancel();
    settle();
    EXPECT_EQ(s.onTop(), nullptr) << "the composer is dismissed, About stays";
    ASSERT_NE(s.about(), nullptr);

    s.tapRow(1, 2);
    composer = dynamic_cast<MFMailComposeViewController*>(s.onTop());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->message().subject, QStringLiteral("Support Request"));
    EXPECT_EQ(composer->message().toRecipients, QStringList{QStringLiteral("help@quovan.test")});
    EXPECT_FALSE(composer->message().isHTML);
    EXPECT_EQ(composer->message().body,
              QStringLiteral("Quovan Pro App (Version 1.0) on Device: %1").arg(UIDevice::currentDevice()->model()));
    composer->cancel();
    settle();
    EXPECT_EQ(s.onTop(), nullptr);
    EXPECT_EQ(s.opened, QList<QUrl>{}) << "no mail program is started";
}

TEST(About, AFailedSendKeepsTheMailOpenAndSaysWhy)
{
    for (int row : {1, 2}) { // recommendation, support
        SCOPED_TRACE(row);
        AboutScene s;
        SendCommands commands;
        SendCommands::setAll(commands.refusing());
        UserDefaults::standard().setObject(QStringLiteral("help@quovan.test"), QuovanAboutVC::supportAddressSettingKey());
        ASSERT_TRUE(s.open());
        s.tapRow(1, row);
        auto* composer = dynamic_cast<MFMailComposeViewController*>(s.onTop());
        ASSERT_NE(composer, nullptr);
        typeText(composer->subjectField()->lineEdit(), QStringLiteral(" (typed)"));
        const QString subject = composer->subjectField()->text();
        EXPECT_TRUE(SendCommands::sendAndAnswerNotSent(composer, QStringLiteral("refused: no recipient")));
        EXPECT_EQ(s.onTop(), static_cast<UIViewController*>(composer)) << "the mail stays open";
        EXPECT_EQ(composer->message().subject, subject);
        EXPECT_EQ(s.opened, QList<QUrl>{});
    }
}

TEST(About, FriendAndSupportThroughTheUsersMailProgram)
{
    AboutScene s;
    UserDefaults::standard().setObject(QStringLiteral("help@quovan.test"), QuovanAboutVC::supportAddressSettingKey());
    ASSERT_TRUE(s.open());
    s.tapRow(1, 1);
    s.tapRow(1, 2);
    ASSERT_EQ(s.opened.size(), 2);
    EXPECT_EQ(s.onTop(), nullptr);

    const QUrl friendMail = s.opened[0];
    EXPECT_EQ(friendMail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(friendMail.path(), QString());
    EXPECT_EQ(queryItem(friendMail, "subject"), QStringLiteral("Manage Data Usage App"));
    const QString friendBody = queryItem(friendMail, "body");
    EXPECT_TRUE(friendBody.contains(QStringLiteral("Quovan Pro")));
    EXPECT_FALSE(friendBody.contains(QLatin1Char('<'))) << "the page's text, not its markup";

    const QUrl support = s.opened[1];
    EXPECT_EQ(support.path(), QStringLiteral("help@quovan.test"));
    EXPECT_EQ(queryItem(support, "subject"), QStringLiteral("Support Request"));
    EXPECT_EQ(queryItem(support, "body"),
              QStringLiteral("Quovan Pro App (Version 1.0) on Device: %1").arg(UIDevice::currentDevice()->model()));

    // Neither a composer nor a mail program: nothing happens.
    s.opens = false;
    s.tapRow(1, 2);
    EXPECT_EQ(s.onTop(), nullptr);
    EXPECT_NE(s.about(), nullptr);
}

TEST(About, RateOpensTheReviewPage)
{
    AboutScene s;
    installRatingPromptAlert();
    RatingPrompt::shared().setAppId(QStringLiteral("4242"));
    UserDefaults::standard().setObject(QStringLiteral("https://store.quovan.test/review/%1"), RatingPrompt::pageUrlSettingKey());
    ASSERT_TRUE(s.open());
    s.tapRow(1, 0);
    EXPECT_EQ(s.opened, QList<QUrl>{QUrl(QStringLiteral("https://store.quovan.test/review/4242"))});
    UserDefaults::standard().removeObjectForKey(RatingPrompt::pageUrlSettingKey());
    RatingPrompt::shared().setAppId(QString());
}

TEST(About, TheAboutCellShowsTheMakersPageInTheBrowser)
{
    PageServer server;
    server.page(QStringLiteral("/maker"), "<html><head><title>Quovan makers</title></head><body>Made here</body></html>");
    AboutScene s;
    UserDefaults::standard().setObject(server.url(QStringLiteral("/maker")).toString(), QuovanAboutVC::makerPageSettingKey());
    ASSERT_TRUE(s.open());
    s.tapRow(2, 0);
    auto* browser = dynamic_cast<VazWebView*>(s.onTop());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->requestURL(), server.url(QStringLiteral("/maker")));
    EXPECT_TRUE(browser->scalesPageToFit());
    EXPECT_EQ(browser->modalTransitionStyle(), int(UIModalTransitionStyleFlipHorizontal));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->titleItem()->title() == QStringLiteral("Quovan makers"); }, 5000));
    tapView(browser->statusbar()->viewForItem(browser->cancelButton().get()));
    settle();
    EXPECT_EQ(s.onTop(), nullptr);
    EXPECT_NE(s.about(), nullptr);

    // Addresses the browser cannot use end in its error page.
    for (const QString& address : {QString(), QStringLiteral("::not an address"), QStringLiteral("ftp://127.0.0.1/maker")}) {
        UserDefaults::standard().setObject(address, QuovanAboutVC::makerPageSettingKey());
        s.tapRow(2, 0);
        browser = dynamic_cast<VazWebView*>(s.onTop());
        ASSERT_NE(browser, nullptr) << address.toStdString();
        EXPECT_TRUE(browser->webView()->shownText().startsWith(QStringLiteral("An error occurred:"))) << address.toStdString();
        EXPECT_EQ(browser->titleItem()->title(), QString());
        browser->cancel();
        settle();
    }
    UserDefaults::standard().removeObjectForKey(QuovanAboutVC::makerPageSettingKey());
    EXPECT_EQ(server.requests(), QStringList{QStringLiteral("/maker")});
}

TEST(About, ScreenshotsInBothIdioms)
{
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)})
    for (bool smallest : {false, true}) {
        const QString name = QString::fromLatin1(idiom == UIUserInterfaceIdiomPad ? "pad" : "phone") +
                             QString::fromLatin1(smallest ? "_smallest" : "");
        AboutScene s(idiom);
        if (smallest)
            s.summary.window->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        ASSERT_TRUE(s.open()) << name.toStdString();
        settle();
        // The modal covers the window; the summary below it is not looked at.
        UIView* screen = s.aboutNav()->view();
        EXPECT_EQ(screen->frame().size(), s.summary.window->frame().size());
        const QImage shot = grabView(screen);
        saveScreenshotIfAsked(shot, QStringLiteral("about_%1").arg(name));
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_GT(distinctColours(shot), 4);
        EXPECT_TRUE(labelsFit(screen)) << name.toStdString();
    }
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
}

} // namespace
} // namespace quovan
