#include "usage/app/QuovanAppDelegate.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/RatingPrompt.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIWindow.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanSummaryVC.h"

namespace quovan {

namespace {
// Identifiers and keys are settings, never in the code and never logged.
QString setting(const QString& key)
{
    return UserDefaults::standard().stringForKey(key).value_or(QString());
}
} // namespace

bool QuovanAppDelegate::didFinishLaunchingWithOptions(UIApplication*, const QVariantMap&)
{
    // The store first: when it cannot be opened the process stops here,
    // before anything else has happened.
    auto context = managedObjectContext();
    auto* tabs = window() ? dynamic_cast<UITabBarController*>(window()->rootViewController()) : nullptr;
    if (tabs && !tabs->viewControllers().empty()) {
        auto* nav = dynamic_cast<UINavigationController*>(tabs->viewControllers().front().get());
        if (auto* summary = nav ? dynamic_cast<QuovanSummaryVC*>(nav->topViewController()) : nullptr)
            summary->setManagedObjectContext(context);
    }
    installSpeedTestTab();
    configureServices();
    return true;
}

QString QuovanAppDelegate::speedTestStoryboardName(int idiom)
{
    return idiom == UIUserInterfaceIdiomPad ? QStringLiteral("TarvikLibMeter-iPad")
                                            : QStringLiteral("TarvikLibMeter-iPhone");
}

void QuovanAppDelegate::installSpeedTestTab()
{
    auto* tabs = window() ? dynamic_cast<UITabBarController*>(window()->rootViewController()) : nullptr;
    if (!tabs)
        return;
    auto storyboard = UIStoryboard::storyboardWithName(speedTestStoryboardName(UIDevice::currentDevice()->userInterfaceIdiom()));
    UIViewControllerPtr speedTest = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    if (!speedTest)
        return; // logged by the storyboard; the main storyboard's tab stays
    speedTest->tabBarItem()->setTitle(QStringLiteral("Speed Test"));
    speedTest->tabBarItem()->setImage(UIImage::imageNamed(QStringLiteral("TabSpeedTestIcon.png")));
    std::vector<UIViewControllerPtr> controllers = tabs->viewControllers();
    if (controllers.size() < 2)
        controllers.resize(2);
    controllers[1] = std::move(speedTest);
    std::erase(controllers, nullptr);
    tabs->setViewControllers(std::move(controllers));
}

void QuovanAppDelegate::configureServices()
{
    RatingPrompt& rating = RatingPrompt::shared();
    rating.setAppId(setting(RatingPrompt::appIdSettingKey()));
    rating.setUsesUntilPrompt(20);
    rating.setSignificantEventsUntilPrompt(20);
    rating.setTimeBeforeReminding(5.0);
    rating.appLaunched(true);

    Analytics& analytics = Analytics::sharedInstance();
    analytics.setTrackUncaughtExceptions(true);
    analytics.setDispatchInterval(30.0);
    analytics.trackerWithTrackingId(setting(Analytics::trackingIdSettingKey()));

    // Its answer is not used: without a valid key it simply does not start.
    CrashReporter::sharedReporter().startWithApiKey(setting(CrashReporter::apiKeySettingKey()));
}

void QuovanAppDelegate::applicationDidEnterBackground(UIApplication*)
{
    QuovanUsageModel::defaultModel().updateLastRun();
}

void QuovanAppDelegate::applicationDidBecomeActive(UIApplication*)
{
    RatingPrompt::shared().appEnteredForeground(true);
    QuovanUsageModel::defaultModel().update();
}

void QuovanAppDelegate::applicationWillTerminate(UIApplication*)
{
    // Counter changes are written as they happen; this catches a write that failed.
    if (QuovanUsageModel* model = QuovanUsageModel::defaultModelIfMade())
        model->counters().saveIfChanged();
    saveContext();
}

void QuovanAppDelegate::didReceiveLocalNotification(UIApplication*, const LocalNotification& notification)
{
    // The body is shown as it is: a quota alert's doubled percent sign stays.
    UIAlertView::make(QStringLiteral("Notification"), notification.alertBody, nullptr, QStringLiteral("OK"))->show();
    QuovanUsageModel::defaultModel().update();
}

void QuovanAppDelegate::performFetchWithCompletionHandler(UIApplication*,
                                                          std::function<void(UIBackgroundFetchResult)> completionHandler)
{
    QuovanUsageModel::defaultModel().updateHistory();
    if (completionHandler)
        completionHandler(UIBackgroundFetchResultNewData);
}

bool QuovanAppDelegate::saveContext()
{
    return QuovanStore::saveContext();
}

std::shared_ptr<ManagedObjectContext> QuovanAppDelegate::managedObjectContext()
{
    if (!context_)
        context_ = QuovanStore::context();
    return context_;
}

const ManagedObjectModel& QuovanAppDelegate::managedObjectModel() const
{
    return QuovanStore::managedObjectModel();
}

QString QuovanAppDelegate::applicationDocumentsDirectory() const
{
    return documentsDirectory();
}

} // namespace quovan
