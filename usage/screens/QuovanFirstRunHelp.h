#pragma once
// The first-run help of one editor: the help screen of a storyboard scene in
// a popover pointing at the top middle of the editor's view, dismissed when
// the help screen is done and dropped once the popover has gone. The
// billing-cycle, quota and adjustment editors each hold one.
#include "toolkit/ui/VazPopoverView.h"
#include "usage/screens/QuovanHelpPopoverVC.h"
#include <functional>
#include <memory>

namespace quovan {

class UIViewController;

class QuovanFirstRunHelp : public VazPopoverViewDelegate,
                           public QuovanHelpPopoverDelegate,
                           public std::enable_shared_from_this<QuovanFirstRunHelp> {
public:
    // afterDismiss runs once the popover has gone and both objects are dropped.
    void show(UIViewController* editor, const QString& scene, std::optional<QString> moreString,
              std::function<void()> afterDismiss = {});
    bool isShown() const { return popover_ != nullptr; }
    VazPopoverView* popover() const { return popover_; }
    QuovanHelpPopoverVC* helpVC() const { return helpVC_.get(); }
    // On rotation: centred again over the editor's view.
    void recentre(UIView* editorView);
    // The editor goes: take the popover down without calling back.
    void close();

    void popoverViewDidDismiss(VazPopoverView* popover) override;
    void helpPopoverVCDidSelectItemAtIndex(QuovanHelpPopoverVC* help, int index) override;

private:
    QPointer<VazPopoverView> popover_;
    std::shared_ptr<QuovanHelpPopoverVC> helpVC_;
    std::function<void()> afterDismiss_;
};

} // namespace quovan
