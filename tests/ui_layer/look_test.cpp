// A phone-sized demo of the layer's look: tabs, a navigation bar, a grouped
// table with controls, and an alert over it.
#include "platform/ui/UIAlertOverlay.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/ui_layer/DemoScene.h"
#include <gtest/gtest.h>

namespace quovan {
namespace {

class SettingsDemo : public UITableViewController {
public:
    SettingsDemo() : UITableViewController(UITableViewStyleGrouped) { setTitle(QStringLiteral("Settings")); }
    void viewDidLoad() override
    {
        auto* units = new UITableViewCell(UITableViewCellStyleValue1);
        units->textLabel()->setText(QStringLiteral("Display Units"));
        units->detailTextLabel()->setText(QStringLiteral("MB"));
        units->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        auto* monitor = new UITableViewCell;
        monitor->textLabel()->setText(QStringLiteral("Background Monitoring"));
        auto* sw = new UISwitch;
        sw->setOn(true);
        monitor->setAccessoryView(sw);
        auto* cycle = new UITableViewCell(UITableViewCellStyleSubtitle);
        cycle->textLabel()->setText(QStringLiteral("Billing Cycle"));
        cycle->detailTextLabel()->setText(QStringLiteral("Resets on the 1st"));
        auto* segments = new UITableViewCell;
        auto* seg = new UISegmentedControl({QStringLiteral("Day"), QStringLiteral("Weekday"), QStringLiteral("Days")}, CGRect(15, 7, 290, 29));
        seg->setSelectedSegmentIndex(0);
        segments->contentView()->addSubview(seg);
        setStaticSections({{QStringLiteral("Display"), QString(), {units, monitor}},
                           {QStringLiteral("Cellular"), QStringLiteral("Alerts are shown at 50, 80 and 100 percent."), {cycle, segments}}});
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::withSystemItem(UIBarButtonSystemItemDone));
    }
};

TEST(Look, PhoneWindowWithTabsNavigationTableAndAlert)
{
    auto log = makeLog();
    auto settings = std::make_shared<SettingsDemo>();
    auto nav = std::make_shared<UINavigationController>(settings);
    nav->tabBarItem()->setTitle(QStringLiteral("Usage"));
    auto speed = std::make_shared<RecordingVC>("Speed Test", log);
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({nav, speed});
    UIWindow window;
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    EXPECT_EQ(window.frame().size(), QSizeF(390, 844));
    const QImage plain = grabView(&window);
    ASSERT_EQ(plain.size(), QSize(390, 844));
    EXPECT_GT(distinctColours(plain), 20);
    EXPECT_TRUE(labelsFit(&window));
    saveScreenshotIfAsked(plain, QStringLiteral("phone_settings"));

    // The alert: a card in the middle, the window dimmed around it.
    auto alert = UIAlertView::make(QStringLiteral("Notification"), QStringLiteral("80% of your cellular quota is used."), nullptr,
                                   QStringLiteral("OK"));
    alert->show();
    settle();
    auto* alertOverlay = static_cast<UIAlertOverlay*>(alert->overlayView());
    ASSERT_NE(alertOverlay, nullptr);
    EXPECT_EQ(alertOverlay->frame(), window.bounds()) << "it covers the whole window";
    const CGRect card = alertOverlay->cardFrame();
    EXPECT_NEAR(card.center().x(), 195, 1);
    EXPECT_NEAR(card.center().y(), 422, 1);
    EXPECT_NE(alertOverlay->buttonWithTitle(QStringLiteral("OK")), nullptr);
    const QImage withAlert = grabView(&window);
    saveScreenshotIfAsked(withAlert, QStringLiteral("phone_alert"));
    const QPoint outside(20, 300); // a table row, away from the card
    ASSERT_FALSE(card.contains(outside));
    EXPECT_LT(qGray(withAlert.pixel(outside)), qGray(plain.pixel(outside)) - 20) << "dimmed";
    EXPECT_TRUE(labelsFit(&window));
    alert->userTappedButtonAtIndex(0);
    settle();
    EXPECT_EQ(grabView(&window), plain) << "gone without a trace";

    // The sheet: a card along the bottom, the destructive choice first.
    auto sheet = UIActionSheet::make(QString(), nullptr, QStringLiteral("Cancel"), QStringLiteral("Reset Usage to Zero"));
    sheet->showInView(settings->view());
    settle();
    auto* sheetOverlay = static_cast<UIAlertOverlay*>(sheet->overlayView());
    ASSERT_NE(sheetOverlay, nullptr);
    const CGRect sheetCard = sheetOverlay->cardFrame();
    EXPECT_GT(sheetCard.width(), 300);
    UIView* reset = sheetOverlay->buttonWithTitle(QStringLiteral("Reset Usage to Zero"));
    UIView* cancel = sheetOverlay->buttonWithTitle(QStringLiteral("Cancel"));
    ASSERT_TRUE(reset && cancel);
    EXPECT_NEAR(cancel->frame().bottom(), 844, 12) << "Cancel along the bottom";
    EXPECT_TRUE(sheetCard.contains(reset->frame())) << "the choice on the card";
    EXPECT_LE(sheetCard.bottom(), cancel->frame().top()) << "the card above Cancel";
    const QImage withSheet = grabView(&window);
    saveScreenshotIfAsked(withSheet, QStringLiteral("phone_sheet"));
    EXPECT_LT(qGray(withSheet.pixel(outside)), qGray(plain.pixel(outside)) - 20) << "dimmed";
    EXPECT_TRUE(labelsFit(&window));
    dismissShownAlertsAndSheets();
}

} // namespace
} // namespace quovan
