#include "platform/ui/RatingPromptAlert.h"
#include "platform/services/RatingPrompt.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include <QGuiApplication>

namespace quovan {
namespace {
class Answer : public UIAlertViewDelegate {
public:
    explicit Answer(std::function<void(RatingPrompt::Choice)> answer) : answer_(std::move(answer)) {}
    void alertViewClickedButtonAtIndex(UIAlertView*, int index) override
    {
        // 0 cancel ("No, Thanks"), 1 rate, 2 later.
        answer_(index == 1 ? RatingPrompt::Choice::Rate : index == 2 ? RatingPrompt::Choice::RemindLater : RatingPrompt::Choice::Decline);
    }

private:
    std::function<void(RatingPrompt::Choice)> answer_;
};
} // namespace

void installRatingPromptAlert()
{
    RatingPrompt::shared().setUrlOpener([](const QUrl& url) { return UIApplication::sharedApplication()->openURL(url); });
    RatingPrompt::shared().setPresenter([](std::function<void(RatingPrompt::Choice)> answer) {
        const QString name = QGuiApplication::applicationDisplayName();
        auto alert = UIAlertView::make(
            localizedString(QStringLiteral("Rate %1")).arg(name),
            localizedString(QStringLiteral("If you enjoy using %1, would you mind taking a moment to rate it?")).arg(name),
            std::make_shared<Answer>(std::move(answer)), localizedString(QStringLiteral("No, Thanks")),
            {localizedString(QStringLiteral("Rate It Now")), localizedString(QStringLiteral("Remind Me Later"))});
        alert->show();
    });
}

} // namespace quovan
