#pragma once
// The application's storyboards: the main one (a root tab bar whose first
// tab is the usage summary's navigation stack) and the two speed-test
// storyboards, one per idiom.
#include <QString>

namespace quovan {

class QuovanStoryboards {
public:
    // Registers them with the layer (once; later calls do nothing).
    static void registerAll();
    // As the application's information file ("Info.plist", key
    // "UIMainStoryboardFile") names it; "MainStoryboard" without one.
    static QString mainStoryboardName();
};

} // namespace quovan
