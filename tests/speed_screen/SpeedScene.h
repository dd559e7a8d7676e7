#pragma once
// The speed-test tab in a window, as the application shows it: its
// storyboard's navigation stack in tab 1 of a tab bar, the test screen on
// top; tab 0 holds a navigation stack of its own. The process-wide locator
// is given a loopback server first, so that loading the screen starts no
// search (unless searchAtLoad).
#include "platform/ui/UIKit.h"
#include "speedtest/screens/TarvikLibMainVC.h"

#include <memory>

namespace quovan {

struct SpeedScene {
    // screen: a screen of the test's own (a recording subclass); default the storyboard's.
    explicit SpeedScene(int idiom = UIUserInterfaceIdiomPhone, std::shared_ptr<TarvikLibMainVC> screen = nullptr,
                        bool searchAtLoad = false);
    ~SpeedScene();

    TarvikLibMainVC* screen() const { return screen_.get(); }
    UITableView* table() const { return screen_->table(); }
    // The identifiers of the rows the table shows now.
    QStringList rowIds() const;
    QList<double> rowHeights() const;
    // The view a row shows (scrolled into view).
    UITableViewCell* cellAt(int row) const;
    UIViewController* topScreen() const { return nav->topViewController(); }

    static QVariantMap loopbackServer();

    std::shared_ptr<TarvikLibMainVC> screen_;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UINavigationController> usageNav; // tab 0, where About pushes its screens
    std::shared_ptr<UITabBarController> tabs;
    std::unique_ptr<UIWindow> window;
};

// The locator's site list holds only "localhost" (host pattern "%@").
void useLoopbackSiteList();

// Drives the screen as the driver does: one status report, its answer.
int report(TarvikLibMainVC* screen, int status);

} // namespace quovan
