#pragma once
// A view that hands its layout to a function (containers lay out their bars
// and content this way).
#include "platform/ui/UIView.h"
#include <functional>

namespace quovan {

class UILayoutView : public UIView {
    Q_OBJECT
public:
    using UIView::UIView;
    std::function<void()> onLayout;
    void layoutSubviews() override
    {
        if (onLayout)
            onLayout();
    }
};

} // namespace quovan
