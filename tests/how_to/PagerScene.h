#pragma once
// The how-to pager presented over a plain navigation stack in its own window.
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "usage/screens/QuovanSummaryStoryboard.h"
#include "usage/screens/QuovanUsingVC.h"

namespace quovan {

struct PagerScene {
    std::shared_ptr<QuovanUsingVC> pager;
    std::shared_ptr<UINavigationController> root;
    UIWindow window;
    PagerScene()
    {
        settle(); // one still waiting would show in this window and take its keys
        dismissShownAlertsAndSheets();
        registerSummaryStoryboard();
        auto sb = UIStoryboard::storyboardWithName(summaryStoryboardName());
        pager = std::dynamic_pointer_cast<QuovanUsingVC>(sb->instantiateViewControllerWithIdentifier(QStringLiteral("UsingQuovan")));
        root = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        root->presentViewController(pager, false);
        settle();
    }
    // Controllers released later must go before the application does.
    ~PagerScene() { settle(); }
    UIViewController* shown() const { return pager->pageController()->viewControllers().front().get(); }
    int dot() const { return pager->pageController()->pageControl()->currentPage(); }
};

} // namespace quovan
