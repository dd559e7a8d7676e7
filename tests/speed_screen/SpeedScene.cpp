#include "tests/speed_screen/SpeedScene.h"

#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/screens/TarvikLibMeterStoryboard.h"
#include "tests/support/ScreenTest.h"

#include <QDir>
#include <QFileInfo>

namespace quovan {

QVariantMap SpeedScene::loopbackServer()
{
    return QVariantMap{{"fqdn", "127.0.0.1"}, {"city", "Loopback"}, {"country", "ZZ"}};
}

void useLoopbackSiteList()
{
    // A search that falls back to the site list finds "localhost", never a public pool host.
    static const QString path = [] {
        const QString p = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("loopback-sites.plist"));
        QDir().mkpath(QFileInfo(p).path());
        writePlistFile(p, QVariantList{QVariantMap{{"site", "localhost"}, {"city", "Loopback"}, {"country", "ZZ"},
                                                   {"lat", 48.5}, {"lng", -123.25}}});
        return p;
    }();
    TarvikTcpSrvr::setSiteListPathForTesting(path);
    UserDefaults::standard().setObject(QStringLiteral("%@"), SpeedTestSettings::kPoolPatternKey);
}

SpeedScene::SpeedScene(int idiom, std::shared_ptr<TarvikLibMainVC> screen, bool searchAtLoad)
{
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
    useLoopbackSiteList();
    TarvikTcpSrvr::defaultModel().setServer(searchAtLoad ? std::nullopt : std::optional<QVariantMap>(loopbackServer()));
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
    usageNav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    tabs->setViewControllers({usageNav, nav});
    tabs->setSelectedIndex(1);
    window = std::make_unique<UIWindow>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    settle();
}

SpeedScene::~SpeedScene()
{
    dismissShownAlertsAndSheets();
    window.reset();
    settle();
    UIApplication::sharedApplication()->resetForTesting();
    UIDevice::currentDevice()->setOrientation(UIInterfaceOrientationPortrait);
    settle();
    // The screen, still the driver's delegate, may have reported a test's end
    // meanwhile in an alert of its own window, which would take the next
    // scene's clicks.
    dismissShownAlertsAndSheets();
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
