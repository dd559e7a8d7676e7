#pragma once
// The first tab in a window over a usage bench: the summary screen as the
// application shows it, for the tests of the summary and the screens it opens.
#include "platform/ui/UIKit.h"
#include "tests/support/UsageFixture.h"
#include "usage/screens/QuovanSummaryStoryboard.h"
#include "usage/screens/QuovanSummaryVC.h"

#include <memory>

namespace quovan {

struct SummaryScene {
    // firstRunDone: "First Run" already set, so the how-to pages stay closed.
    explicit SummaryScene(UsageBench& bench, bool firstRunDone = true, int idiom = UIUserInterfaceIdiomPhone);
    ~SummaryScene();

    QuovanSummaryVC* summary() const;
    UITableView* table() const { return summary()->table(); }
    // The row's cell after a reload (the table's own cell for the row).
    UITableViewCell* cellAt(int row) const;

    // The screen on top of the first tab's navigation stack.
    UIViewController* top() const { return nav->topViewController(); }
    // Taps the navigation bar's button of that text, or its back button, as a
    // user does; false when the bar shows no such button.
    bool tapBarButton(const QString& text) const;
    bool tapBack() const;

    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UITabBarController> tabs;
    std::unique_ptr<UIWindow> window;
};

// The cell of a row of any table, scrolled into view first.
UITableViewCell* visibleCell(UITableView* table, int row, int section = 0);

} // namespace quovan
