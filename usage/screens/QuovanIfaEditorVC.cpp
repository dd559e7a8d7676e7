#include "usage/screens/QuovanIfaEditorVC.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "usage/screens/QuovanFirstRunHelp.h"

namespace quovan {

QuovanIfaEditorVC::QuovanIfaEditorVC() : help_(std::make_shared<QuovanFirstRunHelp>()) {}

QuovanIfaEditorVC::~QuovanIfaEditorVC() { help_->close(); }

void QuovanIfaEditorVC::didRotateFromInterfaceOrientation(int) { help_->recentre(view()); }

int QuovanIfaEditorVC::supportedInterfaceOrientations()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? UIInterfaceOrientationMaskAll
                                                                                        : UIInterfaceOrientationMaskPortrait;
}

void QuovanIfaEditorVC::addSaveButton()
{
    if (isFirstRun_)
        return;
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::withTitle(
        localizedString(QStringLiteral("Save")), UIBarButtonItemStyleDone, [this](UIBarButtonItem*) { saveAction(nullptr); }));
}

void QuovanIfaEditorVC::popBack()
{
    if (UINavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void QuovanIfaEditorVC::showHelpOnce(const QString& scene, std::function<void()> afterDismiss)
{
    if (!displayHelp_)
        return;
    displayHelp_ = false;
    help_->show(this, scene, std::nullopt, std::move(afterDismiss));
}

} // namespace quovan
