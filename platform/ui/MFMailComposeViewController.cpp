#include "platform/ui/MFMailComposeViewController.h"
#include "platform/services/Strings.h"

namespace quovan {

std::shared_ptr<MFMailComposeViewController> MFMailComposeViewController::make()
{
    return canSendMail() ? std::make_shared<MFMailComposeViewController>() : nullptr;
}

QString MFMailComposeViewController::composerTitle() const
{
    return message_.subject.isEmpty() ? localizedString(QStringLiteral("New Message")) : message_.subject;
}

MailMessage MFMailComposeViewController::message() const
{
    MailMessage m = message_;
    if (isViewLoaded()) {
        m.toRecipients = editedRecipients();
        m.subject = editedSubject();
    }
    return m;
}

void MFMailComposeViewController::finish(int result, const QString& error)
{
    auto keep = shared_from_this();
    if (auto d = delegate_)
        d->mailComposeControllerDidFinishWithResult(this, result, error);
    else
        finishAndDismiss();
}

void MFMailComposeViewController::cancel()
{
    if (!isSending())
        finish(MFMailComposeResultCancelled, QString());
}

void MFMailComposeViewController::send()
{
    if (isSending())
        return;
    setSending(true);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    MailComposer::sendMail(message(), [weak](bool sent, const QString& error) {
        auto self = std::static_pointer_cast<MFMailComposeViewController>(weak.lock());
        if (!self)
            return;
        self->setSending(false);
        self->finish(sent ? MFMailComposeResultSent : MFMailComposeResultFailed, error);
    });
}

} // namespace quovan
