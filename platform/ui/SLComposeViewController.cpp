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

void SLComposeViewController::deliver(Delivered done) { MailComposer::sendSocialPost(service_, text_, urls_, std::move(done)); }

void SLComposeViewController::finished(Outcome outcome)
{
    auto handler = std::move(completion_);
    completion_ = nullptr;
    if (handler)
        handler(outcome == Outcome::Sent ? SLComposeViewControllerResultDone : SLComposeViewControllerResultCancelled);
    finishAndDismiss();
}

} // namespace quovan
