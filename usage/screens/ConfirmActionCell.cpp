#include "usage/screens/ConfirmActionCell.h"

#include "platform/services/Strings.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UILabel.h"

namespace quovan {

namespace {

class ConfirmSheetDelegate : public UIActionSheetDelegate {
public:
    ConfirmSheetDelegate(std::function<void()> action, std::shared_ptr<void> screen)
        : action_(std::move(action)), screen_(std::move(screen))
    {
    }
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override
    {
        if (sheet && buttonIndex == sheet->destructiveButtonIndex() && action_)
            action_();
    }

private:
    std::function<void()> action_;
    std::shared_ptr<void> screen_;
};

} // namespace

ConfirmActionCell::ConfirmActionCell(const QString& title, const QString& question, std::function<void()> action)
    : title_(localizedString(title)), question_(question.isEmpty() ? QString() : localizedString(question)),
      action_(std::move(action))
{
    textLabel()->setText(title_);
    textLabel()->setTextColor(UIColor::redColor());
    textLabel()->setTextAlignment(NSTextAlignmentCenter);
}

void ConfirmActionCell::ask(UIView* view, std::shared_ptr<void> screen) const
{
    auto sheet = UIActionSheet::make(question_, std::make_shared<ConfirmSheetDelegate>(action_, std::move(screen)),
                                     localizedString(QStringLiteral("Cancel")), title_);
    sheet->showInView(view);
}

} // namespace quovan
