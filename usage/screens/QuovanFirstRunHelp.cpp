/*
 * Shows one help popover at a time and clears up after it. Choosing an item in the help screen
 * dismisses the popover, whose dismissal callback then drops both objects and runs the editor's
 * function; close() takes everything down without running it. The object must be owned by a
 * shared_ptr, because show() hands itself out as delegate of both.
 */
#include "usage/screens/QuovanFirstRunHelp.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIView.h"

namespace quovan {
namespace {

QString sceneText(const QString& scene)
{
    if (scene == QLatin1String("FirstRunQuotaHelp"))
        return QuovanHelpPopoverVC::quotaHelpText();
    if (scene == QLatin1String("FirstRunAdjustHelp"))
        return QuovanHelpPopoverVC::adjustHelpText();
    return QuovanHelpPopoverVC::instructionsText();
}

} // namespace

void QuovanFirstRunHelp::show(UIViewController* editor, const QString& scene, std::optional<QString> moreString,
                              std::function<void()> afterDismiss)
{
    // While a popover is up, a second call is ignored and its afterDismiss never runs.
    if (!editor || popover_)
        return;
    std::shared_ptr<QuovanHelpPopoverVC> help;
    if (auto sb = editor->storyboard())
        help = std::dynamic_pointer_cast<QuovanHelpPopoverVC>(sb->instantiateViewControllerWithIdentifier(scene));
    // A scene that is missing or of another class is replaced by a help screen built from the text
    // for its name.
    if (!help)
        help = std::make_shared<QuovanHelpPopoverVC>(sceneText(scene));
    helpVC_ = help;
    afterDismiss_ = std::move(afterDismiss);
    auto self = shared_from_this();
    help->setDelegate(self);
    help->setMoreString(std::move(moreString));
    UIView* view = editor->view();
    popover_ = VazPopoverView::showPopoverAtPoint(CGPoint(view->bounds().width() / 2, 0), view, help->view(), self);
}

void QuovanFirstRunHelp::recentre(UIView* editorView)
{
    if (!popover_ || !editorView)
        return;
    CGRect f = popover_->frame();
    // Only the horizontal position changes: a popover 300 wide in a view 400 wide gets its left
    // edge at 50.
    f.moveLeft(editorView->bounds().width() / 2 - f.width() / 2);
    popover_->setFrame(f);
}

void QuovanFirstRunHelp::close()
{
    // The callback and the delegates go before the popover is deleted, so its deletion cannot call
    // back into this object.
    afterDismiss_ = {};
    if (helpVC_)
        helpVC_->setDelegate(nullptr);
    if (popover_) {
        popover_->setDelegate(nullptr);
        delete popover_.data();
    }
    helpVC_.reset();
}

void QuovanFirstRunHelp::helpPopoverVCDidSelectItemAtIndex(QuovanHelpPopoverVC*, int)
{
    if (popover_)
        popover_->dismiss();
}

void QuovanFirstRunHelp::popoverViewDidDismiss(VazPopoverView* popover)
{
    auto keep = shared_from_this(); // the popover held the last reference
    if (helpVC_)
        helpVC_->setDelegate(nullptr);
    popover->setDelegate(nullptr);
    helpVC_.reset();
    popover_ = nullptr;
    // The function is moved out and runs last, when the members are already cleared, so it may
    // call show() again.
    if (auto after = std::move(afterDismiss_))
        after();
}

} // namespace quovan
