#pragma once
// The root tab bar: tab 0 is the usage monitor, tab 1 the speed test. Each
// screen decides its own orientations: the layer's tab bar already answers
// with the selected tab's (the usage graph, for one, asks for landscape on
// the phone), and it always agrees to turn.
#include "platform/ui/UITabBarController.h"

namespace quovan {

class TarvikTabBarCntrl : public UITabBarController {
    Q_OBJECT
public:
    TarvikTabBarCntrl() = default;
};

} // namespace quovan
