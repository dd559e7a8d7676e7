#include "platform/ui/SLComposeViewController.h"

namespace quovan {

std::shared_ptr<SLComposeViewController> SLComposeViewController::composeViewControllerForServiceType(const QString& type)
{
    return isAvailableForServiceType(type) ? std::make_shared<SLComposeViewController>(type) : nullptr;
}

QString SLComposeViewController::composerTitle() const
{
    return service_.isEmpty() ? service_ : service_.left(1).toUpper() + service_.mid(1);
}

QString SLComposeViewController::bodyText() const
{
    return urls_.isEmpty() ? text_ : text_ + QLatin1Char('\n') + urls_.join(QLatin1Char('\n'));
}

void SLComposeViewController::finish(int result)
{
    auto keep = shared_from_this();
    auto handler = std::move(completion_);
    completion_ = nullptr;
    if (handler)
        handler(result);
    finishAndDismiss();
}

void SLComposeViewController::cancel()
{
    if (!isSending())
        finish(SLComposeViewControllerResultCancelled);
}

void SLComposeViewController::send()
{
    if (isSending())
        return;
    setSending(true);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    MailComposer::sendSocialPost(service_, text_, urls_, [weak](bool sent, const QString&) {
        auto self = std::static_pointer_cast<SLComposeViewController>(weak.lock());
        if (!self)
            return;
        self->setSending(false);
        self->finish(sent ? SLComposeViewControllerResultDone : SLComposeViewControllerResultCancelled);
    });
}

} // namespace quovan
