#include "toolkit/ui/VazCopyLabel.h"

#include "platform/ui/UIMenuController.h"
#include "platform/ui/UIPasteboard.h"

namespace quovan {

VazCopyLabel::VazCopyLabel(const CGRect& frame) : UILabel(frame) { attachTapHandler(); }

void VazCopyLabel::attachTapHandler()
{
    setUserInteractionEnabled(true);
    removeTapGestureRecognizers(); // awakeFromNib after the constructor must not tap twice
    addTapGestureRecognizer([this](CGPoint) { handleTap(); });
}

void VazCopyLabel::awakeFromNib() { attachTapHandler(); }

void VazCopyLabel::copy()
{
    if (!text().isNull())
        UIPasteboard::generalPasteboard()->setString(text());
}

bool VazCopyLabel::canPerformAction(const QString& action) const { return action == QStringLiteral("copy:"); }

void VazCopyLabel::handleTap()
{
    becomeFirstResponder();
    UIMenuController* menu = UIMenuController::sharedMenuController();
    // Every other action is refused, so no custom item of the menu shows either.
    menu->setMenuItems({});
    menu->setTargetRect(frame(), superview());
    menu->setMenuVisible(true, true);
}

} // namespace quovan
