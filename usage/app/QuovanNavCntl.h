#pragma once
// A navigation stack whose orientations follow its top screen (the layer's
// navigation controller answers with the top screen's; it always agrees to
// turn).
#include "platform/ui/UINavigationController.h"

namespace quovan {

class QuovanNavCntl : public UINavigationController {
    Q_OBJECT
public:
    QuovanNavCntl() = default;
    explicit QuovanNavCntl(UIViewControllerPtr root) : UINavigationController(std::move(root)) {}
};

} // namespace quovan
