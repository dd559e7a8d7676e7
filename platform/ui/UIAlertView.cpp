#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIAlertOverlay.h"

namespace quovan {

std::shared_ptr<UIAlertView> UIAlertView::make(const QString& title, const QString& message,
                                               std::shared_ptr<UIAlertViewDelegate> delegate,
                                               const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
{
    std::shared_ptr<UIAlertView> a(new UIAlertView);
    a->title_ = title;
    a->message_ = message;
    a->delegate_ = std::move(delegate);
    if (!cancelButtonTitle.isEmpty()) {
        a->buttons_ << cancelButtonTitle;
        a->cancelIndex_ = 0;
    }
    a->buttons_ << otherButtonTitles;
    return a;
}

UIAlertView::~UIAlertView() = default;

int UIAlertView::addButtonWithTitle(const QString& title)
{
    buttons_ << title;
    return int(buttons_.size()) - 1;
}

QString UIAlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_[index] : QString();
}

int UIAlertView::firstOtherButtonIndex() const
{
    const int first = cancelIndex_ == 0 ? 1 : 0;
    return first < buttons_.size() ? first : -1;
}

UIView* UIAlertView::overlayView() const { return presence_.overlay(); }

void UIAlertView::show()
{
    // Built when its turn comes, with the texts it has then.
    presence_.request(shared_from_this(), [this]() {
        std::vector<UIAlertOverlay::Button> buttons;
        for (int i = 0; i < buttons_.size(); ++i)
            buttons.push_back({buttons_[i], i == cancelIndex_ ? UIAlertOverlay::ButtonRole::Cancel : UIAlertOverlay::ButtonRole::Normal, i});
        // The cancel button sits last (at the left of two) as on the platform's alerts.
        if (cancelIndex_ == 0 && buttons.size() > 2)
            std::rotate(buttons.begin(), buttons.begin() + 1, buttons.end());
        std::weak_ptr<UIAlertView> weak = shared_from_this();
        return UIAlertOverlay::showOverlay(UIAlertOverlay::Kind::Alert, title_, message_, std::move(buttons), [weak](int index) {
            if (auto self = weak.lock())
                self->userTappedButtonAtIndex(index);
        });
    });
}

void UIAlertView::finish(int index, bool clicked)
{
    auto keep = shared_from_this();
    auto d = delegate_;
    presence_.end(
        keep, clicked && d ? std::function<void()>([&] { d->alertViewClickedButtonAtIndex(this, index); }) : nullptr,
        [&] {
            if (d)
                d->alertViewWillDismissWithButtonIndex(this, index);
        },
        [&] {
            if (d)
                d->alertViewDidDismissWithButtonIndex(this, index);
        });
}

void UIAlertView::dismissWithClickedButtonIndex(int buttonIndex, bool) { finish(buttonIndex, false); }
void UIAlertView::userTappedButtonAtIndex(int buttonIndex)
{
    if (buttonIndex >= 0 && buttonIndex < buttons_.size())
        finish(buttonIndex, true);
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlertViews() { return UIOverlayPresence<UIAlertView>::shown(); }

} // namespace quovan
