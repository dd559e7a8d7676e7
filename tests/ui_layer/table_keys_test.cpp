// Lists by keyboard: the arrows, Home, End and the page keys move a visible
// row, Return and Space tap it as a click does, the list takes the keyboard by
// click or Tab, and Tab goes round the bar buttons, the list and the fields of
// the screen on top with a mark on the one that has it.
#include "platform/ui/UIFocusMark.h"
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Two sections (3 and 40 rows); a tap is noted as "section.row".
class ListVC : public UITableViewController {
public:
    std::vector<std::string> taps;
    bool selectable = true;
    void viewDidLoad() override
    {
        UITableViewController::viewDidLoad();
        tableView()->setAllowsSelection(selectable);
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::withTitle(QStringLiteral("Edit"), UIBarButtonItemStylePlain,
                                                                           [this](UIBarButtonItem*) { taps.push_back("Edit"); }));
    }
    int numberOfSectionsInTableView(UITableView*) override { return 2; }
    int numberOfRowsInSection(UITableView*, int section) override { return section == 0 ? 3 : 40; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* t, const NSIndexPath& ip) override
    {
        auto* cell = t->dequeueReusableCellWithIdentifier(QStringLiteral("Row"));
        if (!cell)
            cell = new UITableViewCell(UITableViewCellStyleDefault, QStringLiteral("Row"));
        cell->textLabel()->setText(QStringLiteral("Row %1.%2").arg(ip.section).arg(ip.row));
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView*, const NSIndexPath& ip) override
    {
        taps.push_back(std::to_string(ip.section) + "." + std::to_string(ip.row));
    }
};

struct ListStage {
    std::shared_ptr<ListVC> list = std::make_shared<ListVC>();
    std::shared_ptr<UINavigationController> nav;
    UIWindow window{CGRect(0, 0, 390, 600)};
    explicit ListStage(bool selectable = true)
    {
        settle(); // one still waiting would show in this window and take its keys
        dismissShownAlertsAndSheets();
        UIApplication::sharedApplication()->resetForTesting();
        list->selectable = selectable;
        nav = std::make_shared<UINavigationController>(list);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        settle();
    }
    ~ListStage()
    {
        dismissShownAlertsAndSheets();
        settle();
    }
    UITableView* table() { return list->tableView(); }
    // Where a user's key goes: the focus widget (the window when none has it).
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &window, Qt::Key(key), mods);
    }
    void pressHeld(int key)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QKeyEvent held(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &held);
    }
    std::string row() const
    {
        const auto r = list->tableView()->keyboardRow();
        return r ? std::to_string(r->section) + "." + std::to_string(r->row) : "none";
    }
    // The row is wholly inside the table's visible area.
    bool rowInView(const NSIndexPath& ip)
    {
        const CGRect r = table()->rectForRowAtIndexPath(ip);
        const double top = table()->contentOffset().y();
        return r.top() >= top - 0.5 && r.bottom() <= top + table()->bounds().height() + 0.5;
    }
};

TEST(TableKeys, ArrowsHomeEndAndPagesMoveAVisibleRowAndReturnOrSpaceTapIt)
{
    ListStage s;
    // A click takes the keyboard and puts it on the clicked row; no mark yet.
    tapView(s.table()->cellForRowAtIndexPath(NSIndexPath{0, 1}));
    EXPECT_TRUE(s.table()->hasFocus());
    EXPECT_EQ(s.list->taps, std::vector<std::string>{"0.1"});
    EXPECT_FALSE(s.table()->showsFocusMark());

    struct Step {
        int key;
        std::string row;
    };
    const Step steps[] = {
        {Qt::Key_Down, "0.2"}, {Qt::Key_Down, "1.0"}, {Qt::Key_Up, "0.2"}, {Qt::Key_End, "1.39"},
        {Qt::Key_Home, "0.0"}, {Qt::Key_Up, "0.0"},   {Qt::Key_End, "1.39"}, {Qt::Key_Down, "1.39"},
    };
    for (const Step& step : steps) {
        s.press(step.key);
        EXPECT_EQ(s.row(), step.row) << "key " << step.key;
        const NSIndexPath ip = *s.table()->keyboardRow();
        EXPECT_EQ(s.table()->indexPathForSelectedRow(), ip) << "the selection follows the keyboard";
        EXPECT_TRUE(s.rowInView(ip)) << step.row << " is scrolled into view";
        ASSERT_NE(s.table()->cellForRowAtIndexPath(ip), nullptr);
        EXPECT_TRUE(s.table()->cellForRowAtIndexPath(ip)->isSelected());
    }
    EXPECT_TRUE(s.table()->showsFocusMark());
    EXPECT_EQ(s.list->taps.size(), 1u) << "moving taps nothing";

    // The page keys jump by about a view's height, and never by less than a row.
    s.press(Qt::Key_Home);
    s.press(Qt::Key_PageDown);
    const int rowsPerPage = int(s.table()->bounds().height() / 44);
    const int afterPage = s.table()->keyboardRow()->row + 3; // three rows in the first section
    EXPECT_GE(afterPage, rowsPerPage - 1);
    EXPECT_LE(afterPage, rowsPerPage + 1);
    EXPECT_TRUE(s.rowInView(*s.table()->keyboardRow()));
    s.press(Qt::Key_PageUp);
    EXPECT_EQ(s.row(), "0.0");

    // Return, Enter and Space tap the row as a click does; a held key taps once.
    s.press(Qt::Key_Down);
    s.press(Qt::Key_Return);
    s.press(Qt::Key_Space);
    s.pressHeld(Qt::Key_Return);
    s.press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(s.list->taps, (std::vector<std::string>{"0.1", "0.1", "0.1", "0.1"}));
}

TEST(TableKeys, TheRowAndItsMarkOutliveAReloadWhileTheRowExists)
{
    ListStage s;
    EXPECT_FALSE(s.table()->showsFocusMark()) << "no mark before the keyboard is used";
    s.press(Qt::Key_End);
    s.table()->reloadData();
    settle();
    EXPECT_EQ(s.row(), "1.39");
    // The mark lies on the row, as it is shown after the scroll.
    auto* mark = s.table()->findChild<UIFocusMarkView*>();
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isHidden());
    const CGRect row = s.table()->rectForRowAtIndexPath(NSIndexPath{1, 39});
    EXPECT_NEAR(mark->frame().y(), row.y() - s.table()->contentOffset().y(), 1);
    EXPECT_NEAR(mark->frame().height(), row.height(), 1);
    const QImage shot = grabView(&s.window);
    saveScreenshotIfAsked(shot, QStringLiteral("table-keys-mark"));
    const QPoint onMark = mark->mapTo(&s.window, QPoint(int(mark->frame().width() / 2), 1));
    EXPECT_EQ(shot.pixelColor(onMark), QColor(UIColor::tintColor())) << "the mark is drawn over the row";
}

TEST(TableKeys, AListThatTakesNoSelectionScrollsInstead)
{
    ListStage s(false);
    s.table()->setFocus(Qt::TabFocusReason);
    s.press(Qt::Key_Down);
    EXPECT_GT(s.table()->contentOffset().y(), 0);
    s.press(Qt::Key_End);
    EXPECT_EQ(s.table()->contentOffset(), s.table()->maximumContentOffset());
    s.press(Qt::Key_PageUp);
    EXPECT_LT(s.table()->contentOffset().y(), s.table()->maximumContentOffset().y());
    s.press(Qt::Key_Home);
    EXPECT_EQ(s.table()->contentOffset().y(), 0);
    s.press(Qt::Key_Return);
    EXPECT_TRUE(s.list->taps.empty());
    EXPECT_EQ(s.table()->indexPathForSelectedRow(), std::nullopt);
}

TEST(TableKeys, KeysTypedInAFieldOfARowStayTheFields)
{
    ListStage s;
    s.press(Qt::Key_Down);
    auto* field = new UITextField(CGRect(150, 7, 200, 30));
    s.table()->cellForRowAtIndexPath(NSIndexPath{0, 0})->contentView()->addSubview(field);
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(field->lineEdit()->hasFocus());
    for (int key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_End, Qt::Key_Space})
        s.press(key);
    EXPECT_TRUE(s.list->taps.empty()) << "Return in the field taps no row";
    EXPECT_EQ(s.row(), "0.0") << "the list's row stays where it was";
    EXPECT_EQ(field->text(), QStringLiteral(" "));
}

TEST(TabKeys, TabGoesRoundTheBarButtonsTheListAndTheFieldsInReadingOrder)
{
    ListStage s;
    // A field below the list's top.
    auto* field = new UITextField(CGRect(20, 400, 200, 31));
    s.nav->view()->addSubview(field);
    settle();
    auto* edit = s.nav->navigationBar()->buttonWithText(QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);

    EXPECT_TRUE(s.table()->hasFocus()) << "the list of the screen shown has the keyboard to begin with";
    s.press(Qt::Key_Tab);
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    s.press(Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus()) << "round to the top";
    const QImage shot = grabView(edit);
    EXPECT_GT(distinctColours(shot), 2);
    EXPECT_TRUE(shot.pixelColor(shot.width() / 2, 5) == QColor(UIColor::tintColor()) ||
                shot.pixelColor(shot.width() / 2, 6) == QColor(UIColor::tintColor()))
        << "a focused bar button is marked";
    s.press(Qt::Key_Space);
    EXPECT_EQ(s.list->taps, std::vector<std::string>{"Edit"});
    s.press(Qt::Key_Tab);
    EXPECT_TRUE(s.table()->hasFocus());
    EXPECT_TRUE(s.table()->showsFocusMark());
    s.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(edit->hasFocus());

    // Under a modal, Tab stays inside the modal.
    auto modal = std::make_shared<UIViewController>();
    auto* modalField = new UITextField(CGRect(20, 100, 200, 31));
    modal->view()->addSubview(modalField);
    s.list->presentViewController(modal, false);
    settle();
    for (int i = 0; i < 4; ++i) {
        s.press(Qt::Key_Tab);
        EXPECT_TRUE(modalField->lineEdit()->hasFocus()) << "Tab " << i;
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    EXPECT_EQ(field->text(), QString()) << "the covered screen gets nothing";
    modal->dismissViewControllerAnimated(false);
    settle();
}

} // namespace
} // namespace quovan
