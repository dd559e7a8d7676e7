#include "platform/ui/ComposerViewController.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILayoutView.h"
#include "platform/ui/UILabel.h"
#include <QRegularExpression>
#include <QTextBrowser>

namespace quovan {

namespace {

class BodyView : public UIView {
public:
    explicit BodyView(QTextBrowser*& browser) : browser_(new QTextBrowser(this))
    {
        browser_->setFrameShape(QFrame::NoFrame);
        browser_->setOpenLinks(false);
        browser = browser_;
    }
    void layoutSubviews() override { browser_->setGeometry(rect()); }

private:
    QTextBrowser* browser_;
};
} // namespace

void ComposerViewController::loadView()
{
    auto* v = new UILayoutView(UIScreen::mainScreen()->bounds());
    v->setBackgroundColor(UIColor::whiteColor());
    bar_ = new UINavigationBar;
    v->addSubview(bar_);
    auto* toLabel = new UILabel;
    toLabel->setText(localizedString(QStringLiteral("To:")));
    toLabel->setTextColor(UIColor::grayColor());
    v->addSubview(toLabel);
    to_ = new UITextField;
    to_->setBorderStyle(UITextBorderStyleNone);
    v->addSubview(to_);
    auto* subjectLabel = new UILabel;
    subjectLabel->setText(localizedString(QStringLiteral("Subject:")));
    subjectLabel->setTextColor(UIColor::grayColor());
    v->addSubview(subjectLabel);
    subject_ = new UITextField;
    subject_->setBorderStyle(UITextBorderStyleNone);
    v->addSubview(subject_);
    auto* body = new BodyView(body_);
    v->addSubview(body);
    v->onLayout = [this, v, toLabel, subjectLabel, body]() {
        const CGRect b = v->bounds();
        bar_->setFrame(CGRect(0, 0, b.width(), UINavigationBar::height));
        double y = UINavigationBar::height;
        toLabel->setHidden(!showsRecipients());
        to_->setHidden(!showsRecipients());
        if (showsRecipients()) {
            toLabel->setFrame(CGRect(15, y, 80, 44));
            to_->setFrame(CGRect(95, y + 6, b.width() - 110, 32));
            y += 44;
        }
        subjectLabel->setHidden(!showsSubject());
        subject_->setHidden(!showsSubject());
        if (showsSubject()) {
            subjectLabel->setFrame(CGRect(15, y, 80, 44));
            subject_->setFrame(CGRect(95, y + 6, b.width() - 110, 32));
            y += 44;
        }
        body->setFrame(CGRect(10, y + 4, b.width() - 20, std::max(0.0, b.height() - y - 8)));
    };
    setView(v);
}

void ComposerViewController::viewDidLoad()
{
    to_->setText(recipients().join(QStringLiteral(", ")));
    subject_->setText(subject());
    if (bodyIsHTML())
        body_->setHtml(bodyText());
    else
        body_->setPlainText(bodyText());
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::withSystemItem(UIBarButtonSystemItemCancel, [this](UIBarButtonItem*) { cancel(); }));
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::withTitle(localizedString(QStringLiteral("Send")), UIBarButtonItemStyleDone,
                                                                       [this](UIBarButtonItem*) { send(); }));
    bar_->showItem(navigationItem(), composerTitle(), QString(), {});
    view()->layoutIfNeeded();
}

QStringList ComposerViewController::editedRecipients() const
{
    QStringList out;
    if (!to_)
        return recipients();
    for (const QString& part : to_->text().split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

QString ComposerViewController::editedSubject() const { return subject_ ? subject_->text() : subject(); }

void ComposerViewController::setSending(bool sending)
{
    sending_ = sending;
    if (auto item = navigationItem()->rightBarButtonItem())
        item->setEnabled(!sending);
}

bool ComposerViewController::hasTypedText() const
{
    if (!to_)
        return false;
    return (showsRecipients() && to_->text() != recipients().join(QStringLiteral(", "))) ||
           (showsSubject() && subject_->text() != subject());
}

void ComposerViewController::cancel()
{
    if (sending_)
        return;
    if (hasTypedText()) {
        auto sheet = UIActionSheet::make(localizedString(QStringLiteral("Discard this message?")), sharedAs<UIActionSheetDelegate>(),
                                         localizedString(QStringLiteral("Keep Editing")), localizedString(QStringLiteral("Discard")));
        sheet->showInView(view());
        return;
    }
    auto keep = shared_from_this();
    finished(Outcome::Cancelled);
}

void ComposerViewController::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex)
{
    if (buttonIndex != sheet->destructiveButtonIndex() || sending_)
        return;
    auto keep = shared_from_this();
    finished(Outcome::Cancelled);
}

void ComposerViewController::send()
{
    if (sending_)
        return;
    setSending(true);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    deliver([weak](bool sent, const QString& error) {
        auto self = std::static_pointer_cast<ComposerViewController>(weak.lock());
        if (!self)
            return;
        self->setSending(false);
        if (sent) {
            self->finished(Outcome::Sent);
            return;
        }
        // Not sent: the composer stays as the user left it, to try again or cancel.
        UIAlertView::make(localizedString(QStringLiteral("Message Not Sent")), error, nullptr, localizedString(QStringLiteral("OK")))->show();
    });
}

void ComposerViewController::finishAndDismiss()
{
    if (presentingViewController())
        dismissViewControllerAnimated(true);
}

} // namespace quovan
