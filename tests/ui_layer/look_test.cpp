// A phone-sized demo of the layer's look: tabs, a navigation bar, a grouped
// table with controls, and an alert over it.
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
    EXPECT_GT(distinctColours(plain), 20);
    saveScreenshotIfAsked(plain, QStringLiteral("phone_settings"));

    UIAlertView::make(QStringLiteral("Notification"), QStringLiteral("80% of your cellular quota is used."), nullptr, QStringLiteral("OK"))->show();
    const QImage withAlert = grabView(&window);
    EXPECT_NE(plain, withAlert);
    saveScreenshotIfAsked(withAlert, QStringLiteral("phone_alert"));

    UIActionSheet::make(QString(), nullptr, QStringLiteral("Cancel"), QStringLiteral("Reset Usage to Zero"))->showInView(settings->view());
    saveScreenshotIfAsked(grabView(&window), QStringLiteral("phone_sheet"));
}

} // namespace
} // namespace quovan
