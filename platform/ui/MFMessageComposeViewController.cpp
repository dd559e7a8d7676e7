#include "platform/ui/MFMessageComposeViewController.h"
#include "platform/services/Strings.h"

namespace quovan {

std::shared_ptr<MFMessageComposeViewController> MFMessageComposeViewController::make()
{
    return canSendText() ? std::make_shared<MFMessageComposeViewController>() : nullptr;
}

QString MFMessageComposeViewController::composerTitle() const { return localizedString(QStringLiteral("New Message")); }

void MFMessageComposeViewController::finish(int result)
{
    auto keep = shared_from_this();
    if (auto d = delegate_)
        d->messageComposeViewControllerDidFinishWithResult(this, result);
    else
        finishAndDismiss();
}

void MFMessageComposeViewController::cancel()
{
    if (!isSending())
        finish(MessageComposeResultCancelled);
}

void MFMessageComposeViewController::send()
{
    if (isSending())
        return;
    setSending(true);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    MailComposer::sendText(isViewLoaded() ? editedRecipients() : recipients_, body_, [weak](bool sent, const QString&) {
        auto self = std::static_pointer_cast<MFMessageComposeViewController>(weak.lock());
        if (!self)
            return;
        self->setSending(false);
        self->finish(sent ? MessageComposeResultSent : MessageComposeResultFailed);
    });
}

} // namespace quovan
