#pragma once
// A label whose text the user copies with a tap: the tap shows the edit
// menu with Copy alone, pointing at the label.
#include "platform/ui/UILabel.h"

namespace quovan {

class VazCopyLabel : public UILabel {
    Q_OBJECT
public:
    explicit VazCopyLabel(const CGRect& frame = CGRect());

    void attachTapHandler();
    // Labels made by a storyboard: the tap handler is attached here.
    void awakeFromNib();
    // The text onto the general pasteboard; nothing for a label without text.
    void copy() override;
    bool canPerformCopy() const override { return true; }
    // Only "copy:" (the edit menu's Copy).
    bool canPerformAction(const QString& action) const;
    void handleTap();
    bool canBecomeFirstResponder() const override { return true; }
};

} // namespace quovan
