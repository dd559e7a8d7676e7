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

void MFMailComposeViewController::deliver(Delivered done) { MailComposer::sendMail(message(), std::move(done)); }

void MFMailComposeViewController::finished(Outcome outcome)
{
    const int result = outcome == Outcome::Sent ? MFMailComposeResultSent : MFMailComposeResultCancelled;
    if (auto d = delegate_)
        d->mailComposeControllerDidFinishWithResult(this, result, QString());
    else
        finishAndDismiss();
}

} // namespace quovan
