#include "usage/app/QuovanStoryboards.h"

#include "platform/services/Resources.h"
#include "platform/ui/UIStoryboard.h"
#include "speedtest/screens/TarvikLibMeterStoryboard.h"
#include "usage/app/QuovanNavCntl.h"
#include "usage/app/TarvikTabBarCntrl.h"
#include "usage/screens/QuovanSummaryStoryboard.h"

namespace quovan {

namespace {

void defineMain(UIStoryboard& sb)
{
    sb.addScene(QStringLiteral("Root"), [] {
        auto tabs = std::make_shared<TarvikTabBarCntrl>();
        auto usage = makeSummaryTab([](UIViewControllerPtr root) { return std::make_shared<QuovanNavCntl>(std::move(root)); });
        // Tab 1 is replaced at launch by the speed-test storyboard's stack.
        auto second = std::make_shared<UIViewController>();
        tabs->setViewControllers({usage, second});
        return tabs;
    });
    sb.setInitialScene(QStringLiteral("Root"));
}

} // namespace

QString QuovanStoryboards::mainStoryboardName()
{
    static const QString name = [] {
        const auto info = Resources::propertyListResource(QStringLiteral("Info"), QStringLiteral("plist"));
        const QString named = info ? info->toMap().value(QStringLiteral("UIMainStoryboardFile")).toString() : QString();
        return named.isEmpty() ? QStringLiteral("MainStoryboard") : named;
    }();
    return name;
}

void QuovanStoryboards::registerAll()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerSummaryStoryboard();
    UIStoryboard::registerStoryboard(mainStoryboardName(), defineMain);
    registerTarvikLibMeterStoryboards([](UIViewControllerPtr root) { return std::make_shared<QuovanNavCntl>(std::move(root)); });
}

} // namespace quovan
