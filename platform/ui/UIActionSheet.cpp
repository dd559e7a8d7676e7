#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertOverlay.h"

namespace quovan {

std::shared_ptr<UIActionSheet> UIActionSheet::make(const QString& title, std::shared_ptr<UIActionSheetDelegate> delegate,
                                                   const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                                                   const QStringList& otherButtonTitles)
{
    std::shared_ptr<UIActionSheet> s(new UIActionSheet);
    s->title_ = title;
    s->delegate_ = std::move(delegate);
    if (!destructiveButtonTitle.isEmpty()) {
        s->destructiveIndex_ = 0;
        s->buttons_ << destructiveButtonTitle;
    }
    s->buttons_ << otherButtonTitles;
    if (!cancelButtonTitle.isEmpty()) {
        s->cancelIndex_ = int(s->buttons_.size());
        s->buttons_ << cancelButtonTitle;
    }
    return s;
}

UIActionSheet::~UIActionSheet() = default;

QString UIActionSheet::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_[index] : QString();
}

int UIActionSheet::firstOtherButtonIndex() const
{
    const int first = destructiveIndex_ == 0 ? 1 : 0;
    return first < buttons_.size() && first != cancelIndex_ ? first : -1;
}

UIView* UIActionSheet::overlayView() const { return presence_.overlay(); }

void UIActionSheet::showInView(UIView*)
{
    presence_.request(shared_from_this(), [this]() {
        std::vector<UIAlertOverlay::Button> buttons;
        for (int i = 0; i < buttons_.size(); ++i) {
            const auto role = i == cancelIndex_        ? UIAlertOverlay::ButtonRole::Cancel
                              : i == destructiveIndex_ ? UIAlertOverlay::ButtonRole::Destructive
                                                       : UIAlertOverlay::ButtonRole::Normal;
            buttons.push_back({buttons_[i], role, i});
        }
        std::weak_ptr<UIActionSheet> weak = shared_from_this();
        return UIAlertOverlay::showOverlay(
            UIAlertOverlay::Kind::Sheet, title_, QString(), std::move(buttons),
            [weak](int index) {
                if (auto self = weak.lock())
                    self->userTappedButtonAtIndex(index);
            },
            [weak]() {
                if (auto self = weak.lock())
                    self->userTappedOutside();
            });
    });
}

void UIActionSheet::finish(int index, bool clicked)
{
    auto keep = shared_from_this();
    auto d = delegate_;
    presence_.end(
        keep, clicked && d ? std::function<void()>([&] { d->actionSheetClickedButtonAtIndex(this, index); }) : nullptr,
        [&] {
            if (d)
                d->actionSheetWillDismissWithButtonIndex(this, index);
        },
        [&] {
            if (d)
                d->actionSheetDidDismissWithButtonIndex(this, index);
        });
}

void UIActionSheet::dismissWithClickedButtonIndex(int buttonIndex, bool) { finish(buttonIndex, false); }

void UIActionSheet::userTappedButtonAtIndex(int buttonIndex)
{
    if (buttonIndex >= 0 && buttonIndex < buttons_.size())
        finish(buttonIndex, true);
}

void UIActionSheet::userTappedOutside()
{
    if (!presence_.isVisible())
        return;
    if (delegate_)
        delegate_->actionSheetCancel(this);
    finish(cancelIndex_, true);
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleActionSheets() { return UIOverlayPresence<UIActionSheet>::shown(); }

} // namespace quovan
