#include "usage/screens/QuovanAdjustVC.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIDevice.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/QuovanIfaModel.h"
#include "usage/screens/QuovanEntryText.h"
#include "usage/screens/QuovanFirstRunHelp.h"

namespace quovan {

QuovanAdjustVC::QuovanAdjustVC() = default;

QuovanAdjustVC::~QuovanAdjustVC() = default;

void QuovanAdjustVC::loadView()
{
    UIViewController::loadView();
    UIView* root = view();
    root->setBackgroundColor(UIColor::groupTableViewBackgroundColor());
    adjustHeaderLabel_ = new UILabel;
    adjustHeaderLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    adjustHeaderLabel_->setTextAlignment(NSTextAlignmentCenter);
    root->addSubview(adjustHeaderLabel_);
    captionLabel_ = new UILabel;
    captionLabel_->setText(localizedString(QStringLiteral("Counted this cycle:")));
    captionLabel_->setTextColor(UIColor::darkGrayColor());
    root->addSubview(captionLabel_);
    currentUsageLabel_ = new UILabel;
    currentUsageLabel_->setTextAlignment(NSTextAlignmentRight);
    root->addSubview(currentUsageLabel_);
    adjustField_ = new UITextField;
    adjustField_->setKeyboardType(UIKeyboardTypeDecimalPad);
    adjustField_->setPlaceholder(localizedString(QStringLiteral("Usage in MB")));
    adjustField_->setTextAlignment(NSTextAlignmentRight);
    adjustField_->setDelegate(this);
    root->addSubview(adjustField_);
    resetButton_ = new UIButton(UIButtonTypeSystem);
    resetButton_->setTitle(localizedString(QStringLiteral("Reset Usage")));
    resetButton_->addTarget([this](UIControl* sender) { resetUsage(sender); }, UIControlEventTouchUpInside);
    root->addSubview(resetButton_);
    viewDidLayoutSubviews();
}

void QuovanAdjustVC::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    if (!adjustField_)
        return;
    const CGRect b = view()->bounds();
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    const double m = pad ? 40 : 16, w = b.width() - 2 * m;
    adjustHeaderLabel_->setFrame(CGRect(m, 12, w, 28));
    captionLabel_->setFrame(CGRect(m, 52, w * 0.55, 28));
    currentUsageLabel_->setFrame(CGRect(m + w * 0.55, 52, w * 0.45, 28));
    adjustField_->setFrame(CGRect(m, 92, w, 34));
    resetButton_->setFrame(CGRect(m, 140, w, 44));
}

void QuovanAdjustVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    const bool cellular = ifa_ && ifa_->ifaType() == 1;
    adjustHeaderLabel_->setText(localizedString(cellular ? QStringLiteral("Adjust Cellular Usage") : QStringLiteral("Adjust WiFi Usage")));
    currentUsageLabel_->setText(VazStringValue::stringValueWithUnits(ifa_ ? ifa_->totalBytesForCycle() : 0, 0));
    addSaveButton();
    if (!isFirstRun_)
        adjustField_->becomeFirstResponder();
    displayHelp_ = isFirstRun_;
}

void QuovanAdjustVC::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    QPointer<QuovanAdjustVC> self(this);
    showHelpOnce(QStringLiteral("FirstRunAdjustHelp"), [self] {
        if (self && self->adjustField_)
            self->adjustField_->becomeFirstResponder();
    });
}

bool QuovanAdjustVC::textFieldShouldReturn(UITextField*)
{
    saveAction(nullptr);
    return true;
}

bool QuovanAdjustVC::saveAction(QObject*)
{
    const std::optional<float> x = QuovanEntryText::adjustmentMegabytes(adjustField_ ? adjustField_->text() : QString());
    if (x && ifa_) {
        if (*x == 0) {
            ifa_->resetUsage();
        } else {
            const ByteCount used = ifa_->inBytesForCycle() + ifa_->outBytesForCycle();
            const ByteCount target = QuovanEntryText::adjustmentTargetBytes(*x);
            if (target < used) {
                ifa_->resetUsage();
                ifa_->setCycleAdjustment(target);
            } else {
                ifa_->setCycleAdjustment(target - used);
            }
        }
    }
    if (!isFirstRun_)
        popBack();
    return true;
}

void QuovanAdjustVC::resetUsage(QObject*)
{
    if (adjustField_)
        adjustField_->resignFirstResponder();
    auto sheet = UIActionSheet::make(QString(), sharedAs<UIActionSheetDelegate>(), localizedString(QStringLiteral("Cancel")),
                                     localizedString(QStringLiteral("Reset Usage to Zero")));
    sheet->showInView(view());
}

void QuovanAdjustVC::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex)
{
    if (buttonIndex == sheet->destructiveButtonIndex()) {
        if (ifa_)
            ifa_->resetUsage();
        if (!isFirstRun_)
            popBack();
    } else if (adjustField_) {
        adjustField_->becomeFirstResponder();
    }
}

} // namespace quovan
