#include "usage/screens/QuovanQuotaVC.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIDevice.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/QuovanIfaModel.h"
#include "usage/screens/QuovanEntryText.h"
#include "usage/screens/QuovanFirstRunHelp.h"

namespace quovan {

const QuovanQuotaVC::Preset QuovanQuotaVC::presets[8] = {
    {"250 MB", 262144000ULL},
    {"1 GB - 1024", 1073741824ULL},
    {"2 GB - 2048 MB", 2147483648ULL},
    {"5GB - 5120 MB", 5368709120ULL},
    {"10 GB - 10240 MB", 10737418240ULL},
    {"20 GB - 20480 MB", 21474836480ULL},
    {"50 GB - 51200 MB", 53687091200ULL},
    {"Unlimited Data", 0},
};

QuovanQuotaVC::QuovanQuotaVC() = default;

QuovanQuotaVC::~QuovanQuotaVC()
{
    QObject::disconnect(showConnection_);
    QObject::disconnect(hideConnection_);
}

void QuovanQuotaVC::loadView()
{
    UIViewController::loadView();
    UIView* root = view();
    hdrLabel_ = new UILabel;
    hdrLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    hdrLabel_->setTextAlignment(NSTextAlignmentCenter);
    root->addSubview(hdrLabel_);
    quotaField_ = new UITextField;
    quotaField_->setKeyboardType(UIKeyboardTypeNumberPad);
    quotaField_->setTextAlignment(NSTextAlignmentRight);
    quotaField_->setDelegate(this);
    root->addSubview(quotaField_);
    unitLabel_ = new UILabel;
    unitLabel_->setText(QStringLiteral("MB"));
    root->addSubview(unitLabel_);
    table_.install(root, this, CGRect(), UITableViewStyleGrouped);
    table_->registerClassForCellReuseIdentifier<UITableViewCell>(QStringLiteral("SelCell"));
    viewDidLayoutSubviews();
}

void QuovanQuotaVC::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    if (!table_)
        return;
    const CGRect b = view()->bounds();
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    const double margin = pad ? 40 : 16;
    hdrLabel_->setFrame(CGRect(margin, 12, b.width() - 2 * margin, 28));
    quotaField_->setFrame(CGRect(margin, 48, b.width() - 2 * margin - 44, 34));
    unitLabel_->setFrame(CGRect(b.width() - margin - 38, 48, 38, 34));
    const double top = 92;
    table_->setFrame(CGRect(0, top, b.width(), std::max(0.0, b.height() - top)));
}

void QuovanQuotaVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    const bool cellular = ifa_ && ifa_->ifaType() == 1;
    hdrLabel_->setText(localizedString(cellular ? QStringLiteral("Data Quota for Cellular") : QStringLiteral("Data Quota for WiFi")));
    quotaVal_ = ifa_ ? ifa_->quotaForCycle().value_or(0) : 0;
    quotaField_->setText(VazStringValue::stringMbIntVal(quotaVal_));
    UIKeyboard* keyboard = UIKeyboard::shared();
    showConnection_ = connect(keyboard, &UIKeyboard::keyboardWillShow, this, &QuovanQuotaVC::keyboardWillShow);
    hideConnection_ = connect(keyboard, &UIKeyboard::keyboardWillHide, this, &QuovanQuotaVC::keyboardWillHide);
    activeCellIndexPath_.reset();
    displayHelp_ = isFirstRun_;
    addSaveButton();
    table_->reloadData();
}

void QuovanQuotaVC::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    showHelpOnce(QStringLiteral("FirstRunQuotaHelp"));
}

int QuovanQuotaVC::numberOfRowsInSection(UITableView*, int) { return 8; }

UITableViewCell* QuovanQuotaVC::cellForRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath)
{
    UITableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("SelCell"));
    if (!cell || indexPath.row < 0 || indexPath.row >= 8)
        return cell;
    const Preset& p = presets[indexPath.row];
    cell->textLabel()->setText(localizedString(QString::fromLatin1(p.label)));
    if (p.bytes == quotaVal_) {
        cell->setAccessoryType(UITableViewCellAccessoryCheckmark);
        activeCellIndexPath_ = indexPath;
    } else {
        cell->setAccessoryType(UITableViewCellAccessoryNone);
    }
    return cell;
}

void QuovanQuotaVC::didSelectRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= 8)
        return;
    quotaVal_ = presets[indexPath.row].bytes;
    quotaField_->setText(VazStringValue::stringMbIntVal(quotaVal_));
    activeCellIndexPath_.reset();
    table->reloadData();
}

bool QuovanQuotaVC::textFieldShouldReturn(UITextField* field)
{
    if (!QuovanEntryText::quotaBytes(field->text())) {
        field->setTextColor(UIColor::redColor());
        return false;
    }
    field->setTextColor(UIColor::blackColor());
    field->resignFirstResponder();
    return true;
}

bool QuovanQuotaVC::saveAction(QObject*)
{
    const std::optional<ByteCount> quota = QuovanEntryText::quotaBytes(quotaField_ ? quotaField_->text() : QString());
    if (!quota) {
        // Refused (no number, negative, too big): nothing stored.
        quotaField_->setTextColor(UIColor::redColor());
        return false;
    }
    if (ifa_)
        ifa_->setCycleQuota(*quota);
    if (!isFirstRun_)
        popBack();
    return true;
}

void QuovanQuotaVC::keyboardWillShow(const UIKeyboardInfo& info)
{
    if (keyboardShown_ || !table_)
        return;
    keyboardShown_ = true;
    UIView* container = table_;
    UIView* outer = container->superview();
    const CGRect kb = outer ? outer->convertRectFromView(info.frameEnd, nullptr) : info.frameEnd;
    const CGRect f = container->frame();
    keyboardOverlap_ = std::max(0.0, f.bottom() - kb.top());
    keyboardHeight_ = kb.height();
    // A desktop announces a keyboard of no height: nothing covers the list.
    if (keyboardOverlap_ <= 0 || kb.height() <= 0) {
        keyboardOverlap_ = 0;
        return;
    }
    const double share = keyboardOverlap_ / kb.height();
    QPointer<QuovanQuotaVC> self(this);
    QPointer<UIView> c(container);
    const double overlap = keyboardOverlap_;
    UIView::animateWithDuration(info.animationDuration * share, info.animationDuration * (1 - share), 0, [c, overlap] {
        if (c) {
            CGRect g = c->frame();
            g.setHeight(std::max(0.0, g.height() - overlap));
            c->setFrame(g);
        }
    }, [self](bool) {
        if (self && self->table_ && self->activeCellIndexPath_)
            self->table_->scrollToRowAtIndexPath(*self->activeCellIndexPath_, UITableViewScrollPositionNone, true);
    });
}

void QuovanQuotaVC::keyboardWillHide(const UIKeyboardInfo& info)
{
    if (!keyboardShown_)
        return;
    keyboardShown_ = false;
    if (keyboardOverlap_ == 0 || !table_)
        return;
    const double duration = keyboardHeight_ > 0 ? info.animationDuration * keyboardOverlap_ / keyboardHeight_ : info.animationDuration;
    QPointer<UIView> c(table_.get());
    const double overlap = keyboardOverlap_;
    UIView::animateWithDuration(duration, 0, 0, [c, overlap] {
        if (c) {
            CGRect g = c->frame();
            g.setHeight(g.height() + overlap);
            c->setFrame(g);
        }
    }, {});
}

} // namespace quovan
