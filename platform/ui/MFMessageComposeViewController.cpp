#include "platform/ui/MFMessageComposeViewController.h"
#include "platform/services/Strings.h"

namespace quovan {

std::shared_ptr<MFMessageComposeViewController> MFMessageComposeViewController::make()
{
    return canSendText() ? std::make_shared<MFMessageComposeViewController>() : nullptr;
}

QString MFMessageComposeViewController::composerTitle() const { return localizedString(QStringLiteral("New Message")); }

void MFMessageComposeViewController::deliver(Delivered done)
{
    MailComposer::sendText(isViewLoaded() ? editedRecipients() : recipients_, body_, std::move(done));
}

void MFMessageComposeViewController::finished(Outcome outcome)
{
    const int result = outcome == Outcome::Sent ? MessageComposeResultSent : MessageComposeResultCancelled;
    if (auto d = delegate_)
        d->messageComposeViewControllerDidFinishWithResult(this, result);
    else
        finishAndDismiss();
}

} // namespace quovan
