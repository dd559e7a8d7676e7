#include "platform/ui/UIApplication.h"
#include "platform/foundation/LaunchWrites.h"
#include "platform/foundation/Log.h"
#include "platform/services/BackgroundFetch.h"
#include "platform/ui/RatingPromptAlert.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include <QApplication>
#include <QDesktopServices>

namespace quovan {
namespace {

std::function<bool(const QUrl&)>& urlOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

} // namespace

UIApplication* UIApplication::sharedApplication()
{
    static UIApplication* app = new UIApplication;
    return app;
}

UIApplication::UIApplication()
{
    connectLifecycle();
    // The usage model asks for fetches when it is made, whenever that is.
    setBackgroundFetchIntervalObserver([this](std::optional<double> seconds) {
        lifecycle_.setMinimumBackgroundFetchInterval(seconds ? *seconds : ApplicationLifecycle::fetchIntervalNever);
    });
    const auto asked = minimumBackgroundFetchInterval();
    lifecycle_.setMinimumBackgroundFetchInterval(asked ? *asked : ApplicationLifecycle::fetchIntervalNever);
}

void UIApplication::connectLifecycle()
{
    auto call = [this](auto method) {
        return [this, method]() {
            if (auto d = delegate_)
                ((*d).*method)(this);
        };
    };
    connect(&lifecycle_, &ApplicationLifecycle::willResignActive, this, call(&UIApplicationDelegate::applicationWillResignActive));
    connect(&lifecycle_, &ApplicationLifecycle::didEnterBackground, this, call(&UIApplicationDelegate::applicationDidEnterBackground));
    connect(&lifecycle_, &ApplicationLifecycle::willEnterForeground, this, call(&UIApplicationDelegate::applicationWillEnterForeground));
    connect(&lifecycle_, &ApplicationLifecycle::didBecomeActive, this, call(&UIApplicationDelegate::applicationDidBecomeActive));
    connect(&lifecycle_, &ApplicationLifecycle::willTerminate, this, call(&UIApplicationDelegate::applicationWillTerminate));
    connect(&lifecycle_, &ApplicationLifecycle::performFetch, this, [this]() {
        if (auto d = delegate_)
            d->performFetchWithCompletionHandler(this, [](UIBackgroundFetchResult) {});
    });
}

void UIApplication::setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

bool UIApplication::launch(std::shared_ptr<UIApplicationDelegate> delegate, const QString& mainStoryboard)
{
    const LaunchWrites::Hold hold;
    delegate_ = std::move(delegate);
    UIWindow* window = nullptr;
    if (!mainStoryboard.isEmpty()) {
        if (auto sb = UIStoryboard::storyboardWithName(mainStoryboard)) {
            ownedWindow_ = std::make_unique<UIWindow>();
            window = ownedWindow_.get();
            window->keepMinimumSizeOfIdiom();
            window->setRootViewController(sb->instantiateInitialViewController());
        }
    }
    if (delegate_)
        delegate_->setWindow(window);
    NotificationCenter::shared().setDeliveryHandler([this](const LocalNotification& n) {
        if (auto d = delegate_)
            d->didReceiveLocalNotification(this, n);
    });
    installRatingPromptAlert();
    lifecycle_.launched();
    const bool ok = delegate_ ? delegate_->didFinishLaunchingWithOptions(this, QVariantMap()) : true;
    if (UIWindow* w = delegate_ && delegate_->window() ? delegate_->window() : window; w && !w->isVisible())
        w->makeKeyAndVisible();
    // Offscreen there is no window manager to activate the window.
    if (lifecycle_.state() != ApplicationLifecycle::State::Active && keyWindow())
        lifecycle_.windowActivated();
    return ok;
}

UIWindow* UIApplication::keyWindow() const { return key_ ? key_ : (windows_.empty() ? nullptr : windows_.front()); }
std::vector<UIWindow*> UIApplication::windows() const { return windows_; }

void UIApplication::registerWindow(UIWindow* window)
{
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
        windows_.push_back(window);
}

void UIApplication::unregisterWindow(UIWindow* window)
{
    std::erase(windows_, window);
    if (key_ == window)
        key_ = nullptr;
}

void UIApplication::setKeyWindow(UIWindow* window) { key_ = window; }

UIApplicationState UIApplication::applicationState() const
{
    switch (lifecycle_.state()) {
    case ApplicationLifecycle::State::Active: return UIApplicationStateActive;
    case ApplicationLifecycle::State::Background: return UIApplicationStateBackground;
    default: return UIApplicationStateInactive;
    }
}

int UIApplication::applicationIconBadgeNumber() const { return NotificationCenter::shared().applicationIconBadgeNumber(); }
void UIApplication::setApplicationIconBadgeNumber(int number) { NotificationCenter::shared().setApplicationIconBadgeNumber(number); }

void UIApplication::presentLocalNotificationNow(const LocalNotification& n)
{
    NotificationCenter::shared().presentLocalNotificationNow(n);
}

QByteArray UIApplication::scheduleLocalNotification(const LocalNotification& n)
{
    return NotificationCenter::shared().scheduleLocalNotification(n);
}

void UIApplication::setMinimumBackgroundFetchInterval(double seconds)
{
    // The lifecycle follows through the observer.
    if (seconds < 0)
        clearMinimumBackgroundFetchInterval();
    else
        ::quovan::setMinimumBackgroundFetchInterval(seconds);
}

bool UIApplication::openURL(const QUrl& url)
{
    if (!canOpenURL(url))
        return false;
    if (const auto& opener = urlOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void UIApplication::setURLOpener(std::function<bool(const QUrl&)> opener) { urlOpener() = std::move(opener); }

bool UIApplication::canOpenURL(const QUrl& url) const
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

void UIApplication::windowActivationChanged(UIWindow* window, bool active)
{
    if (window != keyWindow())
        return;
    if (active)
        lifecycle_.windowActivated();
    else
        lifecycle_.windowDeactivated();
}

void UIApplication::windowHiddenOrMinimised(UIWindow* window)
{
    if (window != keyWindow())
        return;
    lifecycle_.windowHidden();
}

void UIApplication::forEachVisibleController(const std::function<void(UIViewController*)>& f)
{
    UIWindow* w = keyWindow();
    if (!w || !w->rootViewController())
        return;
    std::function<void(UIViewController*)> walk = [&](UIViewController* c) {
        f(c);
        for (UIViewController* child : c->childrenForAppearance())
            walk(child);
        if (c->presentedViewController())
            walk(c->presentedViewController());
    };
    walk(w->rootViewController());
}

void UIApplication::attemptRotationToDeviceOrientation()
{
    const int wanted = UIDevice::currentDevice()->orientation();
    UIWindow* w = keyWindow();
    if (!w || !w->rootViewController() || wanted == orientation_)
        return;
    // The controller on top decides: the modal when there is one, else the root.
    UIViewController* top = w->rootViewController();
    while (top->presentedViewController())
        top = top->presentedViewController();
    if (!top->shouldAutorotate() || !(top->supportedInterfaceOrientations() & (1 << wanted)))
        return;
    const int from = orientation_;
    forEachVisibleController([wanted](UIViewController* c) { c->willRotateToInterfaceOrientation(wanted, 0.3); });
    orientation_ = wanted;
    w->setInterfaceOrientation(wanted);
    forEachVisibleController([from](UIViewController* c) { c->didRotateFromInterfaceOrientation(from); });
}

void UIApplication::resetForTesting()
{
    delegate_.reset();
    ownedWindow_.reset();
    key_ = nullptr;
    orientation_ = UIInterfaceOrientationPortrait;
    lifecycle_.resetForTesting();
}

int UIApplicationMain(int argc, char** argv, std::function<std::shared_ptr<UIApplicationDelegate>()> makeDelegate,
                      const QString& mainStoryboard)
{
    std::unique_ptr<QApplication> owned;
    if (!QCoreApplication::instance())
        owned = std::make_unique<QApplication>(argc, argv);
    UIApplication* app = UIApplication::sharedApplication();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, app, [app]() { app->lifecycle().quitting(); });
    app->launch(makeDelegate ? makeDelegate() : nullptr, mainStoryboard);
    const int result = QCoreApplication::exec();
    app->resetForTesting();
    return result;
}

} // namespace quovan
