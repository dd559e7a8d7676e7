#include "tests/speed_screen/SpeedScene.h"

#include "speedtest/screens/TarvikLibMeterStoryboard.h"
#include "tests/support/ScreenTest.h"

namespace quovan {

QVariantMap SpeedScene::loopbackServer()
{
    return QVariantMap{{"fqdn", "127.0.0.1"}, {"city", "Loopback"}, {"country", "ZZ"}};
}

SpeedScene::SpeedScene(int idiom, std::shared_ptr<TarvikLibMainVC> screen)
{
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
    TarvikTcpSrvr::defaultModel().setServer(loopbackServer());
    registerTarvikLibMeterStoryboards();
    auto sb = UIStoryboard::storyboardWithName(speedTestStoryboardName(idiom == UIUserInterfaceIdiomPad));
    if (screen) {
        screen->setStoryboardScene(sb, QStringLiteral("SpeedTest"));
        screen_ = std::move(screen);
    } else {
        screen_ = std::dynamic_pointer_cast<TarvikLibMainVC>(sb->instantiateViewControllerWithIdentifier(QStringLiteral("SpeedTest")));
    }
    nav = std::make_shared<UINavigationController>(screen_);
    nav->setStoryboardScene(sb, QStringLiteral("SpeedTestNav"));
    tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({std::make_shared<UIViewController>(), nav});
    tabs->setSelectedIndex(1);
    window = std::make_unique<UIWindow>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    settle();
}

SpeedScene::~SpeedScene()
{
    for (const auto& alert : UIAlertView::visibleAlertViews())
        alert->dismissWithClickedButtonIndex(0, false);
    window.reset();
    settle();
    UIApplication::sharedApplication()->resetForTesting();
    UIDevice::currentDevice()->setOrientation(UIInterfaceOrientationPortrait);
    settle();
}

QStringList SpeedScene::rowIds() const
{
    QStringList ids;
    const int n = table()->numberOfRowsInSection(0);
    for (int row = 0; row < n; ++row)
        ids << screen_->rowIdentifier(row);
    return ids;
}

QList<double> SpeedScene::rowHeights() const
{
    QList<double> heights;
    const int n = table()->numberOfRowsInSection(0);
    for (int row = 0; row < n; ++row)
        heights << table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)).height();
    return heights;
}

UITableViewCell* SpeedScene::cellAt(int row) const
{
    table()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0), UITableViewScrollPositionTop, false);
    return table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
}

int report(TarvikLibMainVC* screen, int status) { return screen->TarvikTcpSpeedUpdateStatus(&TarvikTcpSpeed::defaultModel(), status); }

} // namespace quovan
