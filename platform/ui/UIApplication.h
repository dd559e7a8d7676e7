#pragma once
// The application object: its delegate, key window, lifecycle, icon badge,
// local notifications, background fetch and orientation.
#include "platform/services/Lifecycle.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIKitTypes.h"
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

namespace quovan {

class UIWindow;

enum UIApplicationState : int {
    UIApplicationStateActive = 0,
    UIApplicationStateInactive = 1,
    UIApplicationStateBackground = 2,
};

class UIApplication : public QObject {
    Q_OBJECT
public:
    static UIApplication* sharedApplication();

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate);

    // Starts the application without running the event loop: the window with
    // the main storyboard's initial controller as root (when a storyboard is
    // named), the delegate's launch, the window shown. Returns the delegate's answer.
    bool launch(std::shared_ptr<UIApplicationDelegate> delegate, const QString& mainStoryboard);

    UIWindow* keyWindow() const;
    std::vector<UIWindow*> windows() const;
    void registerWindow(UIWindow* window);
    void unregisterWindow(UIWindow* window);
    void setKeyWindow(UIWindow* window);

    UIApplicationState applicationState() const;
    ApplicationLifecycle& lifecycle() { return lifecycle_; }

    int applicationIconBadgeNumber() const;
    void setApplicationIconBadgeNumber(int number);
    void presentLocalNotificationNow(const LocalNotification& notification);
    QByteArray scheduleLocalNotification(const LocalNotification& notification);
    // Seconds; ApplicationLifecycle::fetchIntervalNever turns fetches off.
    void setMinimumBackgroundFetchInterval(double seconds);

    // Hands the address to the opener (by default the desktop's handler for
    // its scheme); false when the scheme is not one we open or the opener fails.
    bool openURL(const QUrl& url);
    // Replaces the opener (tests must never start a browser or mail program);
    // an empty function restores the desktop's.
    static void setURLOpener(std::function<bool(const QUrl&)> opener);
    bool canOpenURL(const QUrl& url) const;

    int statusBarOrientation() const { return orientation_; }
    // Turns the interface to the device's orientation when the root (through
    // its containers) supports it: rotation callbacks, then the window's new size.
    void attemptRotationToDeviceOrientation();

    // Tests: forget the delegate and windows (a fresh application state).
    void resetForTesting();

    // The window reports its state here.
    void windowActivationChanged(UIWindow* window, bool active);
    void windowHiddenOrMinimised(UIWindow* window);

private:
    UIApplication();
    void connectLifecycle();
    void forEachVisibleController(const std::function<void(class UIViewController*)>& f);

    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::vector<UIWindow*> windows_;
    UIWindow* key_ = nullptr;
    ApplicationLifecycle lifecycle_;
    int orientation_ = UIInterfaceOrientationPortrait;
    std::unique_ptr<UIWindow> ownedWindow_;
};

// Runs the application: QApplication, launch, the event loop; returns its result.
int UIApplicationMain(int argc, char** argv, std::function<std::shared_ptr<UIApplicationDelegate>()> makeDelegate,
                      const QString& mainStoryboard);

} // namespace quovan
