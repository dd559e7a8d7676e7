#pragma once
// The scenes of the first tab: the summary on its navigation stack, the
// how-to pager with its four pages, and the screens the summary's segues
// lead to.
//
//   registerSummaryStoryboard();                 // once, before the window is made
//   tabs->setViewControllers({makeSummaryTab(), speedTestTab});
//
// A shell that keeps its own main storyboard can add the same scenes and
// segues to it with addSummaryScenes().
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"

#include <functional>
#include <memory>

namespace quovan {

// "QuovanSummary"; its initial scene is the navigation stack "SummaryNav".
QString summaryStoryboardName();

// The scenes "Summary", "UsingQuovan", "Help1" ... "Help4", "First Run",
// "Details", "Counter Editor", "Billing History", "Settings", and the
// summary's segues to them.
void addSummaryScenes(UIStoryboard& storyboard);

// Registers "QuovanSummary" (again: no harm).
void registerSummaryStoryboard();

// Makes the navigation controller of the first tab around its root screen;
// the default makes a plain UINavigationController.
using SummaryNavigationFactory = std::function<std::shared_ptr<UINavigationController>(UIViewControllerPtr root)>;

// The first tab: a navigation stack of the storyboard "QuovanSummary" with a
// new QuovanSummaryVC on top, its view not loaded yet. Registers the
// storyboard when needed.
std::shared_ptr<UINavigationController> makeSummaryTab(const SummaryNavigationFactory& makeNavigation = {});

} // namespace quovan
