#pragma once
// What the application tells its delegate.
#include "platform/services/NotificationCenter.h"
#include <QVariantMap>
#include <functional>

namespace quovan {

class UIApplication;
class UIWindow;

enum UIBackgroundFetchResult : int {
    UIBackgroundFetchResultNewData = 0,
    UIBackgroundFetchResultNoData = 1,
    UIBackgroundFetchResultFailed = 2,
};

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    UIWindow* window() const { return window_; }
    void setWindow(UIWindow* window) { window_ = window; }

    virtual bool didFinishLaunchingWithOptions(UIApplication* application, const QVariantMap& options) { return true; }
    virtual void applicationWillResignActive(UIApplication* application) {}
    virtual void applicationDidEnterBackground(UIApplication* application) {}
    virtual void applicationWillEnterForeground(UIApplication* application) {}
    virtual void applicationDidBecomeActive(UIApplication* application) {}
    virtual void applicationWillTerminate(UIApplication* application) {}
    virtual void didReceiveLocalNotification(UIApplication* application, const LocalNotification& notification) {}
    virtual void performFetchWithCompletionHandler(UIApplication* application,
                                                   std::function<void(UIBackgroundFetchResult)> completionHandler)
    {
        completionHandler(UIBackgroundFetchResultNoData);
    }

private:
    UIWindow* window_ = nullptr;
};

} // namespace quovan
