#include "usage/screens/QuovanHelpPopoverVC.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIDevice.h"
#include <QKeyEvent>

namespace quovan {
namespace {

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

// The help screen's view: it holds the keyboard for its one button.
class HelpRootView : public UIView {
public:
    explicit HelpRootView(const CGRect& frame, std::function<void()> press) : UIView(frame), press_(std::move(press))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            if (!event->isAutoRepeat() && press_)
                press_();
            return;
        default:
            UIView::keyPressEvent(event);
        }
    }

private:
    std::function<void()> press_;
};

} // namespace

QuovanHelpPopoverVC::QuovanHelpPopoverVC(QString firstText) : firstText_(std::move(firstText)) {}

QString QuovanHelpPopoverVC::instructionsText()
{
    return localizedString(QStringLiteral(
        "Let's set up your cellular plan: the day its billing cycle starts, its data quota and the data you have already "
        "used this cycle. Swipe or press Next to go from page to page."));
}

QString QuovanHelpPopoverVC::quotaHelpText()
{
    return localizedString(QStringLiteral(
        "Pick your plan's data quota from the list or type it in megabytes. Pick Unlimited Data when your plan has no limit."));
}

QString QuovanHelpPopoverVC::adjustHelpText()
{
    return localizedString(QStringLiteral(
        "If you have already used data in this billing cycle, enter the amount in megabytes so that the count starts "
        "from there. Enter 0 to start from zero."));
}

void QuovanHelpPopoverVC::loadView()
{
    const double width = isPad() ? 420 : std::min(300.0, UIScreen::mainScreen()->bounds().width() - 30);
    const double height = isPad() ? 300 : 240;
    QPointer<QuovanHelpPopoverVC> self(this);
    auto* root = new HelpRootView(CGRect(0, 0, width, height), [self] {
        if (self)
            self->ctrlButtonPressed(nullptr);
    });
    root->setBackgroundColor(UIColor::whiteColor());
    root->layer()->setCornerRadius(4);
    setView(root);

    helpView_ = new UITextView(CGRect(10, 10, width - 20, height - 70));
    helpView_->setEditable(false);
    helpView_->setFont(UIFont::systemFontOfSize(isPad() ? 20 : 15));
    helpView_->setTextColor(UIColor::darkGrayColor());
    helpView_->setText(firstText_);
    root->addSubview(helpView_);

    controlButton_ = new UIButton(UIButtonTypeSystem, CGRect(10, height - 54, width - 20, 44));
    controlButton_->setTitleFont(UIFont::boldSystemFontOfSize(17));
    controlButton_->setFocusPolicy(Qt::NoFocus);
    controlButton_->addTarget([self](UIControl* sender) {
        if (self)
            self->ctrlButtonPressed(sender);
    }, UIControlEventTouchUpInside);
    root->addSubview(controlButton_);
}

void QuovanHelpPopoverVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    controlButton_->setTitle(localizedString(moreString_ ? QStringLiteral("More") : QStringLiteral("Continue")));
}

void QuovanHelpPopoverVC::ctrlButtonPressed(QObject*)
{
    if (moreString_) {
        helpView_->setText(*moreString_);
        helpView_->setFont(UIFont::systemFontOfSize(isPad() ? 20 : 15));
        controlButton_->setTitle(localizedString(QStringLiteral("Continue")));
        moreString_.reset();
        return;
    }
    if (auto d = delegate_)
        d->helpPopoverVCDidSelectItemAtIndex(this, 0);
}

} // namespace quovan
