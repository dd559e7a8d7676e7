// Controls by keyboard: Tab reaches buttons, switches and segmented controls,
// marks the one that has the keyboard, and its keys do what a click does (a
// held key once).
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Only key presses are sent, with no release, so every action has to come from the press itself.
TEST(ControlKeys, TabReachesEachControlAndItsKeysDoWhatAClickDoes)
{
    settle(); // one still waiting would show in this window and take its keys
    dismissShownAlertsAndSheets();
    UIApplication::sharedApplication()->resetForTesting();
    auto root = std::make_shared<UIViewController>();
    UIWindow window{CGRect(0, 0, 390, 600)};
    window.setRootViewController(root);
    auto* button = new UIButton(UIButtonTypeSystem, CGRect(20, 100, 120, 44));
    button->setTitle(QStringLiteral("Start"));
    auto* toggle = new UISwitch(CGRect(20, 200, 0, 0));
    auto* segments = new UISegmentedControl({QStringLiteral("kbit/s"), QStringLiteral("Mbit/s"), QStringLiteral("MB/s")},
                                            CGRect(20, 300, 300, 30));
    segments->setSelectedSegmentIndex(0);
    // The middle segment is off, so an arrow key has to jump from 0 to 2 and back.
    segments->setEnabledForSegment(false, 1);
    // Never cleared between steps. Each step lists everything expected so far, so an unwanted
    // action fails at the step that caused it.
    std::vector<std::string> log;
    button->addTarget([&](UIControl*) { log.push_back("button"); }, UIControlEventTouchUpInside);
    toggle->addTarget([&](UIControl*) { log.push_back(toggle->isOn() ? "on" : "off"); }, UIControlEventValueChanged);
    segments->addTarget([&](UIControl*) { log.push_back("segment " + std::to_string(segments->selectedSegmentIndex())); },
                        UIControlEventValueChanged);
    // Added in the order in which the steps expect Tab to visit them.
    for (UIView* v : std::initializer_list<UIView*>{button, toggle, segments})
        root->view()->addSubview(v);
    window.makeKeyAndVisible();
    settle();

    // Sends to whichever widget has the keyboard at that moment, since Tab moves it between calls.
    // held sets the event's auto-repeat flag, which is how Qt marks a key kept down.
    auto key = [](int k, bool held = false) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), held);
        QApplication::sendEvent(target, &press);
    };
    struct Step {
        int key;
        bool held;
        // The widget expected to have the keyboard after the key, not before it.
        QWidget* focus;
        std::vector<std::string> log;
    };
    // The segments start at 0. Right skips 1 and logs 2, and a second Right has nowhere to go and
    // logs nothing. A held Left is ignored, the next real one returns to 0, and the last Tab wraps
    // round to the button.
    const Step steps[] = {
        {Qt::Key_Tab, false, button, {}},
        {Qt::Key_Space, false, button, {"button"}},
        {Qt::Key_Return, true, button, {"button"}},
        {Qt::Key_Tab, false, toggle, {"button"}},
        {Qt::Key_Space, false, toggle, {"button", "on"}},
        {Qt::Key_Space, true, toggle, {"button", "on"}},
        {Qt::Key_Tab, false, segments, {"button", "on"}},
        {Qt::Key_Right, false, segments, {"button", "on", "segment 2"}}, // past the disabled one
        {Qt::Key_Right, false, segments, {"button", "on", "segment 2"}},
        {Qt::Key_Left, true, segments, {"button", "on", "segment 2"}},
        {Qt::Key_Left, false, segments, {"button", "on", "segment 2", "segment 0"}},
        {Qt::Key_Tab, false, button, {"button", "on", "segment 2", "segment 0"}},
    };
    for (const Step& step : steps) {
        key(step.key, step.held);
        EXPECT_EQ(QApplication::focusWidget(), step.focus) << "after key " << step.key;
        EXPECT_EQ(log, step.log) << "after key " << step.key << (step.held ? " held" : "");
    }
    // The control with the keyboard is marked along its edge.
    for (UIControl* c : std::initializer_list<UIControl*>{button, toggle, segments}) {
        // Focus is given with the Tab reason, as if reached by keyboard.
        c->setFocus(Qt::TabFocusReason);
        const QImage shot = grabView(c);
        // Halfway along the top, one pixel in from the edge, where the mark is drawn.
        const QColor edge = shot.pixelColor(shot.width() / 2, 1);
        // Loose bounds accept any strong, nearly opaque blue instead of tying the test to one
        // shade.
        EXPECT_TRUE(edge.alpha() > 200 && edge.blue() > 200 && edge.red() < 60) << c->metaObject()->className();
    }
}

} // namespace
} // namespace quovan
