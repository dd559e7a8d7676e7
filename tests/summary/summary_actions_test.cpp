// What the summary's rows, buttons and sheets lead to: first launch, the
// add-counter sheet, the segues and the e-mailed report.
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/BackgroundFetch.h"
#include "platform/services/Resources.h"
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/SummaryScene.h"
#include "tests/support/ScreenTest.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanEmailVC.h"
#include "usage/screens/QuovanUsingVC.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace quovan {
namespace {

QString backTitle(QuovanSummaryVC* vc)
{
    auto item = vc->navigationItem()->backBarButtonItem();
    return item ? item->title() : QString();
}

TEST(FirstLaunch, WritesTheSettingsBeforeTheModelAndOpensTheHowToPagesThenSetup)
{
    UsageBench bench;
    UserDefaults& defaults = UserDefaults::standard();
    ASSERT_FALSE(defaults.objectForKey(QStringLiteral("First Run")).isValid());
    SummaryScene s(bench, false);

    EXPECT_EQ(defaults.objectForKey(QStringLiteral("First Run")), QVariant(true));
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("Background Monitoring")), QVariant(true));
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("Display Units")).toLongLong(), 0);
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("Display Units")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("Display Badge")).toLongLong(), 0);
    // The model found "Background Monitoring" on when it was made.
    EXPECT_EQ(minimumBackgroundFetchInterval(), std::optional<double>(15.0));

    auto* pager = dynamic_cast<QuovanUsingVC*>(s.tabs->presentedViewController());
    ASSERT_NE(pager, nullptr) << "the how-to pages come first";
    EXPECT_TRUE(pager->isFirstRun());
    EXPECT_EQ(backTitle(s.summary()), QStringLiteral("Back"));

    tapView(pager->finishButton());
    settle();
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr);
    ASSERT_EQ(s.nav->viewControllers().size(), 2u);
    EXPECT_EQ(s.nav->topViewController()->storyboardIdentifier(), QStringLiteral("First Run"));
}

TEST(FirstLaunch, LaterLaunchesWriteNothingAndOpenNothing)
{
    UsageBench bench;
    {
        SummaryScene first(bench, false);
    }
    UserDefaults::standard().setInteger(2, QStringLiteral("Display Units"));
    UserDefaults::standard().removeObjectForKey(QStringLiteral("Background Monitoring"));
    UserDefaults::standard().synchronize();
    UsageBench::restartProgram();
    SummaryScene s(bench, false);
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr);
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("Display Units")), 2);
    EXPECT_FALSE(UserDefaults::standard().objectForKey(QStringLiteral("Background Monitoring")).isValid());
    EXPECT_EQ(minimumBackgroundFetchInterval(), std::nullopt);
}

TEST(HowToPages, OpenedLaterOnlyCloseWhenFinished)
{
    UsageBench bench;
    SummaryScene s(bench);
    s.summary()->performSegueWithIdentifier(QStringLiteral("UsingQuovan"), nullptr);
    auto* pager = dynamic_cast<QuovanUsingVC*>(s.tabs->presentedViewController());
    ASSERT_NE(pager, nullptr);
    EXPECT_FALSE(pager->isFirstRun());
    EXPECT_EQ(backTitle(s.summary()), QStringLiteral("Cancel"));
    pager->introFinished();
    settle();
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr);
    EXPECT_EQ(s.nav->viewControllers().size(), 1u);
    EXPECT_TRUE(s.summary()->isOnScreen());
}

UIActionSheet* visibleSheet()
{
    const auto sheets = UIActionSheet::visibleActionSheets();
    return sheets.empty() ? nullptr : sheets.back().get();
}

TEST(AddCounterSheet, CancelAddsNothingAndAnInterfaceOpensTheEditorOnItsCounter)
{
    UsageBench bench;
    SummaryScene s(bench);
    QuovanCounterModel& counters = QuovanUsageModel::defaultModel().counters();

    s.summary()->addNewCounter(nullptr);
    UIActionSheet* sheet = visibleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Add Counter for Interface..."));
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("Cellular"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), QStringLiteral("WiFi"));
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    sheet->userTappedButtonAtIndex(2);
    settle();
    EXPECT_EQ(counters.count(), 0);
    EXPECT_EQ(s.nav->viewControllers().size(), 1u);

    s.summary()->addNewCounter(nullptr);
    ASSERT_NE(visibleSheet(), nullptr);
    visibleSheet()->userTappedOutside();
    settle();
    EXPECT_EQ(counters.count(), 0) << "dismissing the sheet is its cancel";

    for (int choice : {0, 1}) {
        s.summary()->addNewCounter(nullptr);
        ASSERT_NE(visibleSheet(), nullptr);
        visibleSheet()->userTappedButtonAtIndex(choice);
        settle();
        ASSERT_EQ(counters.count(), choice + 1);
        EXPECT_EQ(counters.selectedIndex(), choice) << "the editor opens on the new counter";
        EXPECT_EQ(counters.getInterfaceType(), std::optional<int>(choice + 1));
        EXPECT_EQ(s.nav->topViewController()->storyboardIdentifier(), QStringLiteral("Counter Editor"));
        EXPECT_EQ(backTitle(s.summary()), QStringLiteral("Back"));
        s.nav->popViewControllerAnimated(false);
        settle();
    }
}

TEST(SummarySegues, RowsAndButtonsSetWhatTheNextScreenShows)
{
    UsageBench bench;
    UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    QuovanUsageModel& m = QuovanUsageModel::defaultModel();
    m.update();
    m.counters().addCounterForInterface(1);
    m.counters().addCounterForInterface(2);
    SummaryScene s(bench);
    const int firstCounter = m.ifaDatesSync() ? 6 : 4;

    struct Case {
        int row;
        QuovanIfaModel* active;
        QString scene;
    };
    for (const Case& c : {Case{0, &m.cell(), "Details"}, Case{1, &m.wifi(), "Details"}}) {
        m.setActiveIfa(nullptr);
        s.table()->userSelectRow(NSIndexPath::indexPathForRow(c.row, 0));
        settle();
        EXPECT_EQ(m.activeIfa(), c.active) << "row " << c.row;
        EXPECT_EQ(s.nav->topViewController()->storyboardIdentifier(), c.scene);
        s.nav->popViewControllerAnimated(false);
        settle();
    }

    // The counter of the tapped row, whatever the last reload selected.
    for (int counter : {0, 1}) {
        s.summary()->viewWillAppear(false); // a reload selects each counter in turn, the last one last
        s.table()->userSelectRow(NSIndexPath::indexPathForRow(firstCounter + counter, 0));
        settle();
        EXPECT_EQ(m.counters().selectedIndex(), counter);
        EXPECT_EQ(s.nav->topViewController()->storyboardIdentifier(), QStringLiteral("Counter Editor"));
        s.nav->popViewControllerAnimated(false);
        settle();
    }

    s.summary()->wifiHistoryPressed(nullptr);
    EXPECT_EQ(m.activeIfa(), &m.wifi());
    EXPECT_EQ(s.nav->topViewController()->storyboardIdentifier(), QStringLiteral("Billing History"));
    s.nav->popViewControllerAnimated(false);
    tapView(s.summary()->cellSumCell()->historyButton);
    EXPECT_EQ(m.activeIfa(), &m.cell());
    EXPECT_EQ(s.nav->topViewController()->storyboardIdentifier(), QStringLiteral("Billing History"));
    s.nav->popViewControllerAnimated(false);

    s.summary()->firstRun(nullptr);
    EXPECT_EQ(s.nav->topViewController()->storyboardIdentifier(), QStringLiteral("First Run"));
}

TEST(SummarySegues, ClickingTheBarButtonsOpensTheirScreens)
{
    UsageBench bench;
    SummaryScene s(bench);
    UINavigationBar* bar = s.nav->navigationBar();

    UIBarButtonItemView* settings = bar->buttonWithText(QStringLiteral("Settings"));
    ASSERT_NE(settings, nullptr);
    tapView(settings);
    settle();
    ASSERT_EQ(s.nav->viewControllers().size(), 2u);
    EXPECT_EQ(s.nav->topViewController()->storyboardIdentifier(), QStringLiteral("Settings"));
    s.nav->popViewControllerAnimated(false);
    settle();

    UIBarButtonItemView* help = bar->buttonWithText(QStringLiteral("?"));
    ASSERT_NE(help, nullptr);
    tapView(help);
    settle();
    auto* pager = dynamic_cast<QuovanUsingVC*>(s.tabs->presentedViewController());
    ASSERT_NE(pager, nullptr) << "the how-to pages are presented";
    EXPECT_FALSE(pager->isFirstRun());
    pager->introFinished();
    settle();
    EXPECT_EQ(s.nav->viewControllers().size(), 1u);
}

TEST(EmailReport, ComposerOnlyWhenMailCanBeSentAndTheTemplatesServe)
{
    UsageBench bench; // 10 May 2024, 12:00 UTC
    Calendar::setTimeZoneForTesting(QTimeZone::utc());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SummaryScene s(bench);
    UserDefaults& defaults = UserDefaults::standard();

    UIApplication::setURLOpener([](const QUrl&) { return true; });
    s.summary()->emailResults(nullptr);
    settle();
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr) << "nothing set up to send mail: no composer";
    UIApplication::setURLOpener([](const QUrl&) { return false; });

    defaults.setObject(QStringLiteral("/bin/true"), QStringLiteral("Mail Command"));
    s.summary()->emailResults(nullptr);
    settle();
    auto* composer = dynamic_cast<QuovanEmailVC*>(s.tabs->presentedViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->message().subject, QStringLiteral("Data Usage Details"));
    EXPECT_TRUE(composer->message().isHTML);
    EXPECT_TRUE(composer->message().body.contains(QStringLiteral("Cellular Usage Details")));
    EXPECT_TRUE(composer->message().body.contains(QStringLiteral("WiFi Usage Details")));
    // The date of the report in the user's short styles, at the bench's fixed clock.
    EXPECT_TRUE(composer->message().body.contains(QStringLiteral("5/10/24 12:00")))
        << composer->message().body.left(800).toStdString();
    std::weak_ptr<UIViewController> weak = composer->shared_from_this();
    composer->cancel(); // the composer's delegate, itself, dismisses it
    settle();
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr);
    settle();
    EXPECT_TRUE(weak.expired()) << "being its own delegate keeps nothing alive";

    // Templates that cannot be used: the composer answers NO and nothing is shown.
    QTemporaryDir empty;
    Resources::setRootForTesting(empty.path());
    auto direct = QuovanEmailVC::make();
    ASSERT_NE(direct, nullptr);
    EXPECT_FALSE(direct->emailResults());
    EXPECT_EQ(direct->emailDetails(QuovanUsageModel::defaultModel().cell()), QString());
    s.summary()->emailResults(nullptr);
    settle();
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr);
    Resources::setRootForTesting(QString());
    QLocale::setDefault(QLocale::c());
}

TEST(EmailReport, TheComposedReportKeepsLabelsAndValuesApartInBothIdioms)
{
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)}) {
        SCOPED_TRACE(idiom);
        UsageBench bench;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        UserDefaults::standard().setObject(QStringLiteral("/bin/true"), QStringLiteral("Mail Command"));
        QuovanUsageModel::defaultModel().cell().setCycleQuota(ByteCount(2048) * 1048576);
        bench.setCounts(300 * 1048576ull, 25 * 1048576ull, 0, 0);
        SummaryScene s(bench, true, idiom);
        s.summary()->emailResults(nullptr);
        settle();
        auto* composer = dynamic_cast<QuovanEmailVC*>(s.tabs->presentedViewController());
        ASSERT_NE(composer, nullptr);
        const QImage shot = grabView(s.tabs->view()->window());
        saveScreenshotIfAsked(shot, idiom ? QStringLiteral("report-tablet") : QStringLiteral("report-phone"));
        EXPECT_TRUE(labelsFit(composer->view()));
        composer->cancel();
        settle();
        QLocale::setDefault(QLocale::c());
    }
}

TEST(EmailReport, WithoutAMailCommandTheReportGoesToTheMailProgramOrAnAlertSaysSo)
{
    UsageBench bench; // 10 May 2024, 12:00 UTC
    Calendar::setTimeZoneForTesting(QTimeZone::utc());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UserDefaults::standard().removeObjectForKey(QStringLiteral("Mail Command"));
    SummaryScene s(bench);
    std::vector<QUrl> opened;
    UIApplication::setURLOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    UIBarButtonItemView* report = s.nav->navigationBar()->buttonWithText(QStringLiteral("Report"));
    ASSERT_NE(report, nullptr);
    tapView(report);
    settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(opened[0]);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Data Usage Details"));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    for (const char* line : {"Data Usage Report", "5/10/24 12:00 PM", "Cellular Usage Details", "Billing cycle day: 10th of 31 days",
                             "Billing cycle: 5/1/24 - 5/31/24", "Total used: ", "Plan: Unlimited Data Plan", "Adjustment: None",
                             "WiFi Usage Details", "Projected for the cycle: Not Enough Data"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(line))) << line << "\n" << body.toStdString();
    EXPECT_FALSE(body.contains(QLatin1Char('<'))) << "plain text";
    EXPECT_TRUE(UIAlertView::visibleAlertViews().empty());
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr);

    // No program takes the address: an alert says so.
    UIApplication::setURLOpener([&](const QUrl& url) {
        opened.push_back(url);
        return false;
    });
    tapView(report);
    settle();
    EXPECT_EQ(opened.size(), 2u);
    const auto alerts = UIAlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), QStringLiteral("Email Results Error"));
    EXPECT_TRUE(alerts[0]->message().contains(QStringLiteral("No mail program"))) << alerts[0]->message().toStdString();
    alerts[0]->userTappedButtonAtIndex(0);
    settle();
    UIApplication::setURLOpener([](const QUrl&) { return false; });
    QLocale::setDefault(QLocale::c());
}

TEST(EmailReport, AlertShowsTheMessageAsText)
{
    UsageBench bench;
    UserDefaults::standard().setObject(QStringLiteral("/bin/true"), QStringLiteral("Mail Command"));
    SummaryScene s(bench);
    auto composer = QuovanEmailVC::make();
    composer->emailAlert(QStringLiteral("100% <b>%@</b>"));
    const auto alerts = UIAlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), QStringLiteral("Email Results Error"));
    EXPECT_EQ(alerts[0]->message(), QStringLiteral("100% <b>%@</b>"));
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), QStringLiteral("OK"));
    alerts[0]->userTappedButtonAtIndex(0);
}

} // namespace
} // namespace quovan
