#pragma once
// The speed-test tab's storyboards, "TarvikLibMeter-iPhone" and
// "TarvikLibMeter-iPad" (the screens read the idiom themselves, so both hold
// the same scenes): the test screen "SpeedTest" on its navigation stack
// "SpeedTestNav" (the initial scene), and the screens it opens by
// identifier: "ShareMenu", "Result Details", "Location", "ChooseServer".
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"

#include <QString>
#include <functional>
#include <memory>

namespace quovan {

using SpeedTestNavigationFactory = std::function<std::shared_ptr<UINavigationController>(UIViewControllerPtr root)>;

QString speedTestStoryboardName(bool pad);

// Adds the scenes; the navigation stack comes from makeNavigation (default:
// a plain UINavigationController).
void defineTarvikLibMeterStoryboard(UIStoryboard& storyboard, const SpeedTestNavigationFactory& makeNavigation = {});

// Registers both storyboards (again: no harm).
void registerTarvikLibMeterStoryboards(const SpeedTestNavigationFactory& makeNavigation = {});

} // namespace quovan
