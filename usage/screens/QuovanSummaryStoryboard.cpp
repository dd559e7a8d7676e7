#include "usage/screens/QuovanSummaryStoryboard.h"

#include "platform/services/Strings.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "speedtest/screens/TarvikLibMeterStoryboard.h"
#include "usage/screens/QuovanAboutVC.h"
#include "usage/screens/QuovanAdjustVC.h"
#include "usage/screens/QuovanBillingCycleVC.h"
#include "usage/screens/QuovanCounterEditVC.h"
#include "usage/screens/QuovanCounterSelDate.h"
#include "usage/screens/QuovanDetailsVC.h"
#include "usage/screens/QuovanFirstRun.h"
#include "usage/screens/QuovanHelpPopoverVC.h"
#include "usage/screens/QuovanHistDayDumpVC.h"
#include "usage/screens/QuovanHistDumpVC.h"
#include "usage/screens/QuovanHistGraphVC.h"
#include "usage/screens/QuovanNotificationsVC.h"
#include "usage/screens/QuovanQuotaVC.h"
#include "usage/screens/QuovanSetBadgeVC.h"
#include "usage/screens/QuovanSetDataVC.h"
#include "usage/screens/QuovanSetUnitsVC.h"
#include "usage/screens/QuovanSettingsVC.h"
#include "usage/screens/QuovanSummaryVC.h"
#include "usage/screens/QuovanUsingVC.h"
#include "usage/screens/QuovanUsingViewsVC.h"

namespace quovan {

namespace {

} // namespace

QString summaryStoryboardName() { return QStringLiteral("QuovanSummary"); }

void addSummaryScenes(UIStoryboard& sb)
{
    sb.addScene(QStringLiteral("Summary"), [] { return std::make_shared<QuovanSummaryVC>(); });
    sb.addScene(QStringLiteral("UsingQuovan"), [] { return std::make_shared<QuovanUsingVC>(); });
    for (int page = 1; page <= 4; ++page)
        sb.addScene(QStringLiteral("Help%1").arg(page), [page] { return std::make_shared<QuovanUsingViewsVC>(page); });

    sb.addScene(QStringLiteral("First Run"), [] { return std::make_shared<QuovanFirstRun>(); });
    sb.addScene(QStringLiteral("BillingCycle"), [] { return std::make_shared<QuovanBillingCycleVC>(); });
    sb.addScene(QStringLiteral("Quota"), [] { return std::make_shared<QuovanQuotaVC>(); });
    sb.addScene(QStringLiteral("AdjustUsage"), [] { return std::make_shared<QuovanAdjustVC>(); });
    sb.addScene(QStringLiteral("FirstRunInstructions"),
                [] { return std::make_shared<QuovanHelpPopoverVC>(QuovanHelpPopoverVC::instructionsText()); });
    sb.addScene(QStringLiteral("FirstRunQuotaHelp"),
                [] { return std::make_shared<QuovanHelpPopoverVC>(QuovanHelpPopoverVC::quotaHelpText()); });
    sb.addScene(QStringLiteral("FirstRunAdjustHelp"),
                [] { return std::make_shared<QuovanHelpPopoverVC>(QuovanHelpPopoverVC::adjustHelpText()); });
    sb.addScene(QStringLiteral("Details"), [] { return std::make_shared<QuovanDetailsVC>(); });
    sb.addScene(QStringLiteral("Counter Editor"), [] { return std::make_shared<QuovanCounterEditVC>(); });
    sb.addScene(QStringLiteral("EndDate"), [] { return std::make_shared<QuovanCounterSelDate>(); });
    sb.addScene(QStringLiteral("Billing History"), [] { return std::make_shared<QuovanHistGraphVC>(); });
    sb.addScene(QStringLiteral("Settings"), [] { return std::make_shared<QuovanSettingsVC>(); });
    sb.addScene(QStringLiteral("SetUnits"), [] { return std::make_shared<QuovanSetUnitsVC>(); });
    sb.addScene(QStringLiteral("IconBadge"), [] { return std::make_shared<QuovanSetBadgeVC>(); });
    sb.addScene(QStringLiteral("SetData"), [] { return std::make_shared<QuovanSetDataVC>(); });
    sb.addScene(QStringLiteral("Notifications"), [] { return std::make_shared<QuovanNotificationsVC>(); });
    sb.addScene(QStringLiteral("HistoryDump"), [] { return std::make_shared<QuovanHistDumpVC>(); });
    sb.addScene(QStringLiteral("DayHistoryDump"), [] { return std::make_shared<QuovanHistDayDumpVC>(); });
    sb.addScene(QStringLiteral("About"), [] { return std::make_shared<QuovanAboutVC>(); });
    sb.addScene(QStringLiteral("AboutNav"), [](UIStoryboard& board) -> UIViewControllerPtr {
        return std::make_shared<UINavigationController>(board.instantiateViewControllerWithIdentifier(QStringLiteral("About")));
    });
    // The server chooser belongs to the speed test's storyboard of the idiom.
    sb.addScene(QStringLiteral("ChooseServer"), []() -> UIViewControllerPtr {
        const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
        auto speed = UIStoryboard::storyboardWithName(speedTestStoryboardName(pad));
        if (!speed) {
            registerTarvikLibMeterStoryboards();
            speed = UIStoryboard::storyboardWithName(speedTestStoryboardName(pad));
        }
        return speed->instantiateViewControllerWithIdentifier(QStringLiteral("ChooseServer"));
    });

    const QString summary = QStringLiteral("Summary");
    sb.addSegue(summary, QStringLiteral("UsingQuovan"), QStringLiteral("UsingQuovan"), UIStoryboardSegueKind::Modal);
    sb.addSegue(summary, QStringLiteral("UsingQuovanFirstRun"), QStringLiteral("UsingQuovan"), UIStoryboardSegueKind::Modal);
    sb.addSegue(summary, QStringLiteral("CellDetails"), QStringLiteral("Details"));
    sb.addSegue(summary, QStringLiteral("WifiDetails"), QStringLiteral("Details"));
    sb.addSegue(summary, QStringLiteral("EditCounter"), QStringLiteral("Counter Editor"));
    sb.addSegue(summary, QStringLiteral("AddCounter"), QStringLiteral("Counter Editor"));
    sb.addSegue(summary, QStringLiteral("Billing History"), QStringLiteral("Billing History"));
    sb.addSegue(summary, QStringLiteral("Settings"), QStringLiteral("Settings"));
    sb.addSegue(summary, QStringLiteral("About"), QStringLiteral("AboutNav"), UIStoryboardSegueKind::Modal);

    // The About screen's links.
    const QString about = QStringLiteral("About");
    sb.addSegue(about, QStringLiteral("Using"), QStringLiteral("UsingQuovan"), UIStoryboardSegueKind::Modal);
    sb.addSegue(about, QStringLiteral("Settings"), QStringLiteral("Settings"));
    sb.addSegue(about, QStringLiteral("SpeedServer"), QStringLiteral("ChooseServer"));

    // The details screen: the interface's editors and its history.
    const QString details = QStringLiteral("Details");
    sb.addSegue(details, QStringLiteral("Billing Cycle"), QStringLiteral("BillingCycle"));
    sb.addSegue(details, QStringLiteral("Quota"), QStringLiteral("Quota"));
    sb.addSegue(details, QStringLiteral("Adjust Usage"), QStringLiteral("AdjustUsage"));
    sb.addSegue(details, QStringLiteral("Notifications"), QStringLiteral("Notifications"));
    sb.addSegue(details, QStringLiteral("Billing History"), QStringLiteral("Billing History"));
    sb.addSegue(QStringLiteral("Counter Editor"), QStringLiteral("EndDate"), QStringLiteral("EndDate"));

    // The settings root, its choosers, the interfaces' overviews and the history tables.
    const QString settings = QStringLiteral("Settings");
    sb.addSegue(settings, QStringLiteral("Display Units"), QStringLiteral("SetUnits"));
    sb.addSegue(settings, QStringLiteral("Icon Badge"), QStringLiteral("IconBadge"));
    sb.addSegue(settings, QStringLiteral("Cellular Settings"), QStringLiteral("SetData"));
    sb.addSegue(settings, QStringLiteral("WiFi Settings"), QStringLiteral("SetData"));
    sb.addSegue(settings, QStringLiteral("History Samples"), QStringLiteral("HistoryDump"));
    sb.addSegue(settings, QStringLiteral("Cellular Day History"), QStringLiteral("DayHistoryDump"));
    sb.addSegue(settings, QStringLiteral("WiFi Day History"), QStringLiteral("DayHistoryDump"));
    const QString setData = QStringLiteral("SetData");
    sb.addSegue(setData, QStringLiteral("Billing Cycle"), QStringLiteral("BillingCycle"));
    sb.addSegue(setData, QStringLiteral("Adjust Quota"), QStringLiteral("Quota"));
    sb.addSegue(setData, QStringLiteral("Adjust Usage"), QStringLiteral("AdjustUsage"));
    sb.addSegue(setData, QStringLiteral("Notifications"), QStringLiteral("Notifications"));
}

void registerSummaryStoryboard()
{
    UIStoryboard::registerStoryboard(summaryStoryboardName(), [](UIStoryboard& sb) {
        addSummaryScenes(sb);
        sb.addScene(QStringLiteral("SummaryNav"), [](UIStoryboard& board) -> UIViewControllerPtr {
            return std::make_shared<UINavigationController>(board.instantiateViewControllerWithIdentifier(QStringLiteral("Summary")));
        });
        sb.setInitialScene(QStringLiteral("SummaryNav"));
    });
}

std::shared_ptr<UINavigationController> makeSummaryTab(const SummaryNavigationFactory& makeNavigation)
{
    auto sb = UIStoryboard::storyboardWithName(summaryStoryboardName());
    if (!sb) {
        registerSummaryStoryboard();
        sb = UIStoryboard::storyboardWithName(summaryStoryboardName());
    }
    UIViewControllerPtr summary = sb->instantiateViewControllerWithIdentifier(QStringLiteral("Summary"));
    std::shared_ptr<UINavigationController> nav =
        makeNavigation ? makeNavigation(summary) : std::make_shared<UINavigationController>(summary);
    nav->setStoryboardScene(sb, QStringLiteral("SummaryNav"));
    nav->tabBarItem()->setTitle(localizedString(QStringLiteral("Data Usage")));
    nav->tabBarItem()->setImage(UIImage::imageNamed(QStringLiteral("TabUsageIcon.png")));
    return nav;
}

} // namespace quovan
