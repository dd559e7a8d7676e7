// The toolkit's copy label and the address cell's lines.
#include "platform/ui/UIMenuController.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/ScreenTest.h"
#include "toolkit/ui/VazAddressCell.h"
#include "toolkit/ui/VazCopyLabel.h"
#include "toolkit/ui/VazCopyTableCell.h"

#include <gtest/gtest.h>

namespace quovan {
namespace {

struct AddressCase {
    std::optional<QStringList> lines;
    QStringList shown; // lines 1 to 3
};

TEST(VazAddressCell, ShowsUpToThreeLinesAndUnknownForNone)
{
    const std::vector<AddressCase> cases = {
        {std::nullopt, {"Address Unknown", "", ""}},
        {QStringList{}, {"Address Unknown", "", ""}},
        {QStringList{"1 Main St"}, {"1 Main St", "", ""}},
        {QStringList{"1 Main St", "Springfield"}, {"1 Main St", "Springfield", ""}},
        {QStringList{"a", "b", "c", "d"}, {"a", "b", "c"}},
    };
    VazAddressCell cell;
    for (const auto& c : cases) {
        // A reused cell: a long address first, so that stale lines would show.
        cell.setAddress(QStringList{"x", "y", "z"});
        cell.setAddress(c.lines);
        EXPECT_EQ((QStringList{cell.addr1Label->text(), cell.addr2Label->text(), cell.addr3Label->text()}), c.shown)
            << (c.lines ? c.lines->join('|').toStdString() : "nil");
    }
}

struct CopyScene {
    UIWindow window;
    UIView* root = new UIView(CGRect(0, 0, 320, 200));
    VazCopyLabel* label = new VazCopyLabel(CGRect(20, 40, 200, 24));
    CopyScene()
    {
        window.addSubview(root);
        root->addSubview(label);
        window.makeKeyAndVisible();
        UIPasteboard::generalPasteboard()->setString(QStringLiteral("before"));
    }
    ~CopyScene() { UIMenuController::sharedMenuController()->setMenuVisible(false); }
};

TEST(VazCopyLabel, TapOffersCopyAloneAndCopiesTheText)
{
    CopyScene s;
    s.label->setText(QStringLiteral("192.0.2.7"));
    UIMenuController::sharedMenuController()->setMenuItems({{QStringLiteral("Other"), [] {}}});
    tapView(s.label);
    settle();
    EXPECT_TRUE(s.label->isFirstResponder());
    EXPECT_EQ(UIMenuController::sharedMenuController()->visibleTitles(), QStringList{QStringLiteral("Copy")});
    EXPECT_TRUE(s.label->canPerformAction(QStringLiteral("copy:")));
    EXPECT_FALSE(s.label->canPerformAction(QStringLiteral("paste:")));
    EXPECT_FALSE(s.label->canPerformAction(QStringLiteral("select:")));
    ASSERT_TRUE(UIMenuController::sharedMenuController()->chooseItem(QStringLiteral("Copy")));
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), QStringLiteral("192.0.2.7"));
}

TEST(VazCopyLabel, LabelWithoutTextCopiesNothing)
{
    CopyScene s;
    s.label->setText(QString());
    tapView(s.label);
    settle();
    ASSERT_TRUE(UIMenuController::sharedMenuController()->chooseItem(QStringLiteral("Copy")));
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), QStringLiteral("before"));
}

TEST(VazCopyTableCell, DetailLabelsAreCopyable)
{
    VazCopyTableCell cell;
    EXPECT_NE(qobject_cast<VazCopyLabel*>(cell.detailTextLabel.data()), nullptr);
    EXPECT_NE(qobject_cast<VazCopyLabel*>(cell.detail2TextLabel.data()), nullptr);
    EXPECT_EQ(qobject_cast<VazCopyLabel*>(cell.textLabel.data()), nullptr);
}

} // namespace
} // namespace quovan
