// The tab bar by keyboard: Tab reaches it, Left and Right choose the tab
// beside as a tap would, and it keeps the keyboard for the next one.
#include "platform/ui/UIKit.h"
#include "platform/ui/UITabBar.h"
#include "tests/support/ScreenTest.h"
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

class Tab : public UIViewController {
public:
    explicit Tab(const QString& name) { title_ = name; }
    void viewDidLoad() override
    {
        UIViewController::viewDidLoad();
        tabBarItem()->setTitle(title_);
        view()->addSubview(new UITextField(CGRect(20, 100, 200, 31))); // another stop for Tab
    }
    QString title_;
};

void press(Qt::Key key, bool autoRepeat = false)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &up);
    settle();
}

} // namespace

TEST(TabBarKeys, TabReachesTheBarAndLeftRightChooseTheTabBeside)
{
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({std::make_shared<Tab>(QStringLiteral("Data Usage")), std::make_shared<Tab>(QStringLiteral("Speed Test")),
                              std::make_shared<Tab>(QStringLiteral("Third"))});
    UIWindow window;
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    settle();
    UITabBar* bar = tabs->tabBar();
    for (int i = 0; i < 10 && QApplication::focusWidget() != bar; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bar) << "Tab reaches the tab bar";

    press(Qt::Key_Right);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), bar) << "the bar keeps the keyboard for the next tab";
    press(Qt::Key_Right, true);
    EXPECT_EQ(tabs->selectedIndex(), 1) << "a held key chooses once";
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(tabs->selectedIndex(), 2) << "no tab past the last";
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(tabs->selectedIndex(), 0);

    // The chosen tab is marked while the bar has the keyboard, and not after.
    const QImage marked = grabView(bar);
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), bar);
    EXPECT_NE(grabView(bar), marked);
}

} // namespace quovan
