// The summary, About and the screens it opens by keyboard alone: Tab to the
// info button, rows opened with Return, Escape and Alt+Left back where a Back
// button shows, and Escape closing each modal through its own Cancel or Done.
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIOverlayInputGuard.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SummaryScene.h"
#include "toolkit/ui/VazWebView.h"
#include "usage/screens/QuovanAboutVC.h"
#include "usage/screens/QuovanSettingsVC.h"
#include "usage/screens/QuovanUsingVC.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// An alert still waiting would show in the scene's window and take its keys.
struct NoAlertsLeft {
    NoAlertsLeft()
    {
        settle();
        dismissShownAlertsAndSheets();
    }
};

struct KeyScene {
    NoAlertsLeft noAlerts;
    UsageBench bench;
    SummaryScene summary;
    explicit KeyScene(int idiom = UIUserInterfaceIdiomPhone) : summary(bench, true, idiom)
    {
        UIApplication::setURLOpener([](const QUrl&) { return true; });
    }
    ~KeyScene()
    {
        dismissShownAlertsAndSheets();
        UIApplication::setURLOpener([](const QUrl&) { return false; });
        UserDefaults::standard().removeObjectForKey(QStringLiteral("Mail Command"));
        settle();
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool held = false)
    {
        QWidget* target = focus() ? focus() : summary.window.get();
        QKeyEvent down(QEvent::KeyPress, key, mods, QString(), held);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, QString(), held);
        QApplication::sendEvent(focus() ? focus() : summary.window.get(), &up);
        settle();
    }
    // Tab until the widget has the keyboard; false after a round without it.
    bool tabTo(const std::function<bool(QWidget*)>& wanted)
    {
        for (int i = 0; i < 30; ++i) {
            if (focus() && wanted(focus()))
                return true;
            press(Qt::Key_Tab);
        }
        return false;
    }
    bool openAbout()
    {
        const bool found = tabTo([](QWidget* w) {
            auto* b = qobject_cast<UIButton*>(w);
            return b && b->buttonType() == UIButtonTypeInfoLight;
        });
        if (!found)
            return false;
        press(Qt::Key_Space);
        return about() != nullptr;
    }
    UINavigationController* aboutNav() const { return dynamic_cast<UINavigationController*>(summary.tabs->presentedViewController()); }
    QuovanAboutVC* about() const
    {
        UINavigationController* nav = aboutNav();
        return nav ? dynamic_cast<QuovanAboutVC*>(nav->viewControllers().front().get()) : nullptr;
    }
    UIViewController* overAbout() const { return aboutNav() ? aboutNav()->presentedViewController() : nullptr; }
    // Down from the top of About's list to the row, then Return.
    void openRow(int section, int row)
    {
        const int before[] = {0, 3, 6};
        press(Qt::Key_Home);
        for (int i = 0; i < before[section] + row; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Return);
    }
};

TEST(AboutKeys, EverythingFromTheSummaryByKeyboardAlone)
{
    KeyScene s;
    EXPECT_EQ(s.focus(), s.summary.table()) << "the summary's list has the keyboard to begin with";
    ASSERT_TRUE(s.openAbout());
    EXPECT_EQ(s.focus(), s.about()->tableView()) << "About's list takes the keyboard when it comes";

    // A row opens by Return; Escape and Alt+Left come back to where the keyboard was.
    s.openRow(0, 1);
    ASSERT_NE(dynamic_cast<QuovanSettingsVC*>(s.aboutNav()->topViewController()), nullptr);
    s.press(Qt::Key_Escape);
    EXPECT_EQ(s.aboutNav()->viewControllers().size(), 1u);
    EXPECT_EQ(s.focus(), s.about()->tableView());
    EXPECT_EQ(s.about()->tableView()->keyboardRow(), (NSIndexPath{0, 1}));
    s.press(Qt::Key_Return);
    ASSERT_EQ(s.aboutNav()->viewControllers().size(), 2u);
    s.press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(s.aboutNav()->viewControllers().size(), 1u);
    s.press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_NE(s.about(), nullptr) << "Alt+Left never closes a modal";

    // The how-to pages over About: Escape is their Done.
    s.openRow(0, 0);
    auto* howTo = dynamic_cast<QuovanUsingVC*>(s.overAbout());
    ASSERT_NE(howTo, nullptr);
    s.press(Qt::Key_Right);
    EXPECT_EQ(howTo->pageController()->pageControl()->currentPage(), 1);
    s.press(Qt::Key_Escape);
    EXPECT_EQ(s.overAbout(), nullptr);
    EXPECT_EQ(s.focus(), s.about()->tableView());

    // The in-app browser: Escape is its Cancel.
    s.openRow(2, 0);
    ASSERT_NE(dynamic_cast<VazWebView*>(s.overAbout()), nullptr);
    s.press(Qt::Key_Escape);
    EXPECT_EQ(s.overAbout(), nullptr);

    // About itself: a held Escape does nothing, a press is its Cancel, and
    // the keyboard goes back to the summary's list.
    s.press(Qt::Key_Escape, Qt::NoModifier, true);
    EXPECT_NE(s.about(), nullptr);
    s.press(Qt::Key_Escape);
    EXPECT_EQ(s.aboutNav(), nullptr);
    EXPECT_EQ(s.focus(), s.summary.table());
    s.press(Qt::Key_Escape);
    EXPECT_EQ(s.summary.nav->viewControllers().size(), 1u) << "nothing to go back to at the root";
}

TEST(AboutKeys, EscapeOnAComposerIsItsCancelEvenWithTypedText)
{
    // Whatever a click on Cancel does (finish, or ask first about typed text), Escape does the same.
    struct Outcome {
        bool composerShown;
        bool askedFirst;
        bool operator==(const Outcome&) const = default;
    };
    auto run = [](bool byKey, bool typed) {
        KeyScene s;
        UserDefaults::standard().setObject(QStringLiteral("/bin/true"), QStringLiteral("Mail Command"));
        EXPECT_TRUE(s.openAbout());
        s.openRow(1, 1);
        auto* composer = dynamic_cast<MFMailComposeViewController*>(s.overAbout());
        EXPECT_NE(composer, nullptr);
        if (!composer)
            return Outcome{};
        if (typed) {
            EXPECT_TRUE(s.tabTo([](QWidget* w) { return qobject_cast<QLineEdit*>(w) != nullptr; }));
            QTest::keyClicks(s.focus(), QStringLiteral("friend@quovan.test"));
        }
        if (byKey)
            s.press(Qt::Key_Escape);
        else
            tapView(composer->bar()->buttonWithText(localizedString(QStringLiteral("Cancel"))));
        settle();
        return Outcome{s.overAbout() != nullptr, UIOverlayInputGuard::topmostOverlay() != nullptr};
    };
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "untouched");
        const Outcome click = run(false, typed);
        EXPECT_EQ(run(true, typed), click);
        if (!typed) {
            EXPECT_FALSE(click.composerShown) << "an untouched composer closes";
        }
    }
}

TEST(AboutKeys, TheKeyboardMarkInBothIdioms)
{
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)}) {
        const QString name = idiom ? QStringLiteral("tablet") : QStringLiteral("phone");
        SCOPED_TRACE(name.toStdString());
        KeyScene s(idiom);
        ASSERT_TRUE(s.openAbout());
        s.press(Qt::Key_Down);
        s.press(Qt::Key_Down);
        EXPECT_TRUE(s.about()->tableView()->showsFocusMark());
        const QImage row = grabView(s.summary.window.get());
        saveScreenshotIfAsked(row, QStringLiteral("about-keys-row-") + name);
        EXPECT_TRUE(labelsFit(s.aboutNav()->view()));
        ASSERT_TRUE(s.tabTo([](QWidget* w) { return qobject_cast<UIBarButtonItemView*>(w) != nullptr; }));
        const QImage bar = grabView(s.summary.window.get());
        saveScreenshotIfAsked(bar, QStringLiteral("about-keys-cancel-") + name);
        EXPECT_NE(bar, row) << "the mark moves to the bar button";
        EXPECT_TRUE(labelsFit(s.aboutNav()->view()));
        s.press(Qt::Key_Return);
        EXPECT_EQ(s.aboutNav(), nullptr) << "Return on the focused Cancel presses it";
    }
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
}

} // namespace
} // namespace quovan
