#pragma once
// A result screen on a navigation stack in a shown window, in one idiom;
// the map's tile stand-in settings; a Python plistlib runner.
#include "platform/ui/UIKit.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quovan {

struct ScreenOnWindow {
    ScreenOnWindow(UIViewControllerPtr screen, int idiom = UIUserInterfaceIdiomPhone);
    ~ScreenOnWindow();
    std::shared_ptr<UINavigationController> nav;
    std::unique_ptr<UIWindow> window;
};

// python3 -c script args...; -1 when python3 cannot start. Output in *output.
int runPython(const QString& script, const QStringList& args, QString* output);

} // namespace quovan
