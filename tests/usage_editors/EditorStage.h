#pragma once
// An editor on the first tab's navigation stack of a shown window, over a
// usage bench whose cellular interface has counted a given amount.
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanIfaModel.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanSummaryStoryboard.h"
#include <QVariantMap>
#include <memory>

namespace quovan {

struct EditorStage {
    UsageBench bench;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UITabBarController> tabs;
    std::unique_ptr<UIWindow> window;

    // Stored settings of the cellular interface to start from (written before the model is made).
    explicit EditorStage(const QVariantMap& cellSettings = {}, int idiom = UIUserInterfaceIdiomPhone);
    ~EditorStage();

    static QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }
    QuovanIfaModel& cell() { return model().cell(); }
    QuovanIfaModel& wifi() { return model().wifi(); }
    // One sample with these cellular counts.
    void sample(ByteCount cellIn, ByteCount cellOut);

    // Pushes the storyboard scene with the interface model and returns it.
    template <class VC>
    std::shared_ptr<VC> open(const QString& scene, QuovanIfaModel& ifa)
    {
        auto vc = std::dynamic_pointer_cast<VC>(storyboard()->instantiateViewControllerWithIdentifier(scene));
        vc->setIfa(&ifa);
        nav->pushViewController(vc, false);
        settle();
        return vc;
    }
    std::shared_ptr<UIStoryboard> storyboard();
    // Replaces the field's text as a user does: selects all, deletes it, then
    // types or pastes the new text through the field's editor.
    enum class How { Typed, Pasted };
    static void retype(UITextField* field, const QString& text, How how = How::Typed);
    // Taps the screen's Save button in the navigation bar.
    static void tapSave(UIViewController* screen);
    // The "Cellular" store row's value.
    static QVariant cellularRow(const char* attribute);
    UIViewController* top() const { return nav->topViewController(); }
};

} // namespace quovan
