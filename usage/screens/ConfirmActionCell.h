#pragma once
// A row of one red, centred title for a step that cannot be undone: a tap
// asks in an action sheet (the title again, or Cancel), and only the confirm
// runs the step.
#include "platform/ui/UITableViewCell.h"

#include <functional>
#include <memory>

namespace quovan {

class ConfirmActionCell : public UITableViewCell {
public:
    // English texts (they are translated here); an empty question gives a sheet without a title.
    ConfirmActionCell(const QString& title, const QString& question, std::function<void()> action);

    // Shows the sheet over `view`. The sheet holds `screen` (whose step runs on
    // the confirm) until it is answered, as it would hold a delegate.
    void ask(UIView* view, std::shared_ptr<void> screen) const;

private:
    QString title_, question_;
    std::function<void()> action_;
};

} // namespace quovan
