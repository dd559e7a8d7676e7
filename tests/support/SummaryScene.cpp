#include "tests/support/SummaryScene.h"

#include "platform/foundation/UserDefaults.h"
#include "tests/support/ScreenTest.h"

namespace quovan {

SummaryScene::SummaryScene(UsageBench&, bool firstRunDone, int idiom)
{
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(idiom);
    if (firstRunDone)
        UserDefaults::standard().setBool(true, QStringLiteral("First Run"));
    registerSummaryStoryboard();
    nav = makeSummaryTab();
    tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({nav, std::make_shared<UIViewController>()});
    window = std::make_unique<UIWindow>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    settle();
}

SummaryScene::~SummaryScene()
{
    window.reset();
    settle();
}

QuovanSummaryVC* SummaryScene::summary() const
{
    return static_cast<QuovanSummaryVC*>(nav->viewControllers().front().get());
}

bool SummaryScene::tapBarButton(const QString& text) const
{
    UIBarButtonItemView* button = nav->navigationBar()->buttonWithText(text);
    if (!button)
        return false;
    tapView(button);
    settle();
    return true;
}

bool SummaryScene::tapBack() const
{
    const auto& stack = nav->viewControllers();
    if (stack.size() < 2)
        return false;
    // The bar's back text: the screen below's back item, else its title.
    UIViewController* below = stack[stack.size() - 2].get();
    QString text = below->title();
    if (auto item = below->navigationItem()->backBarButtonItem(); item && !item->title().isEmpty())
        text = item->title();
    else if (!below->navigationItem()->title().isEmpty())
        text = below->navigationItem()->title();
    return tapBarButton(text.isEmpty() ? QStringLiteral("Back") : text);
}

UITableViewCell* SummaryScene::cellAt(int row) const { return visibleCell(table(), row); }

UITableViewCell* visibleCell(UITableView* table, int row, int section)
{
    const NSIndexPath ip = NSIndexPath::indexPathForRow(row, section);
    table->scrollToRowAtIndexPath(ip, UITableViewScrollPositionTop, false);
    return table->cellForRowAtIndexPath(ip);
}

} // namespace quovan
