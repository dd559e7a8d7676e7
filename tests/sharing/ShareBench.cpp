#include "tests/sharing/ShareBench.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/MailComposer.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/screens/TarvikShareResults.h"
#include "tests/support/ScreenTest.h"

namespace quovan {

namespace {

const QStringList kCommandKeys = {MailComposer::mailCommandSettingKey(), MailComposer::messageCommandSettingKey(),
                                  MailComposer::socialCommandSettingKey(QStringLiteral("facebook")),
                                  MailComposer::socialCommandSettingKey(QStringLiteral("twitter"))};

} // namespace

ShareBench::ShareBench(bool commands)
{
    UserDefaults& d = UserDefaults::standard();
    for (const QString& key : kCommandKeys) {
        if (commands)
            d.setObject(QStringLiteral("true"), key);
        else
            d.removeObjectForKey(key);
    }
    service.listen();
    d.setObject(service.baseUrl(), SpeedTestSettings::kSharingAddressKey);
    reply(HttpStandInRoute::text(link(), 200, "text/plain"));
    UIApplication::setURLOpener([this](const QUrl& url) {
        opened.append(url);
        return openerAnswer;
    });
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
    screen = std::make_shared<UIViewController>();
    nav = std::make_shared<UINavigationController>(screen);
    window = std::make_unique<UIWindow>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    settle();
}

ShareBench::~ShareBench()
{
    takeAlerts();
    UIApplication::setURLOpener([](const QUrl&) { return false; });
    UserDefaults& d = UserDefaults::standard();
    for (const QString& key : kCommandKeys)
        d.removeObjectForKey(key);
    d.removeObjectForKey(SpeedTestSettings::kSharingAddressKey);
    window.reset();
    nav.reset();
    screen.reset();
    settle();
}

void ShareBench::reply(const HttpStandInRoute& route)
{
    service.setRoute(TarvikShareResults::kSharePath, route);
}

QVariantMap ShareBench::record()
{
    return {
        {SpeedTestResult::kTestName, QStringLiteral("Home Wi-Fi")},
        {SpeedTestResult::kTestDate, QDateTime(QDate(2026, 12, 19), QTime(9, 30, 5))},
        {SpeedTestResult::kInterface, 2},
        {SpeedTestResult::kPing, 23.6},
        {SpeedTestResult::kDownloadRate, 1250000.0},
        {SpeedTestResult::kUploadRate, 1000000.0},
        {SpeedTestResult::kHops, 12},
        {SpeedTestResult::kServerCity, QStringLiteral("London")},
        {SpeedTestResult::kServerCountry, QStringLiteral("GB")},
        {SpeedTestResult::kServerIp, QStringLiteral("127.0.0.2")},
        {SpeedTestResult::kClientIp, QStringLiteral("127.0.0.1")},
    };
}

QStringList ShareBench::takeAlerts()
{
    QStringList out;
    for (const auto& a : UIAlertView::visibleAlertViews()) {
        out << a->title() + QLatin1Char('|') + a->message();
        a->userTappedButtonAtIndex(a->cancelButtonIndex() >= 0 ? a->cancelButtonIndex() : 0);
    }
    settle();
    return out;
}

UIViewController* ShareBench::presented() const
{
    return nav->presentedViewController();
}

QList<HttpStandInRequest> ShareBench::posts() const
{
    return service.requestsTo(TarvikShareResults::kSharePath);
}

} // namespace quovan
