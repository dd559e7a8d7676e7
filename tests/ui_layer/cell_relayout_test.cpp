// Rows whose texts change in place: every kind of cell lays its labels out
// again for the new text, on the next pass, however the change was made.
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "toolkit/ui/VazAddressCell.h"
#include "toolkit/ui/VazCopyTableCell.h"
#include "toolkit/ui/VazDataUsageCell.h"
#include "toolkit/ui/VazSwitchTableCell.h"
#include "toolkit/ui/VazTableCell.h"
#include "toolkit/ui/VazTraceNodeTableCell.h"
#include "toolkit/ui/VazTextFieldCell.h"
#include <functional>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// A table that hands out cells the test made (as static tables do).
struct HeldCells : UITableViewDataSource, UITableViewDelegate {
    std::vector<UITableViewCell*> cells;
    int numberOfRowsInSection(UITableView*, int) override { return int(cells.size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView*, const NSIndexPath& ip) override { return cells[size_t(ip.row)]; }
    double heightForRowAtIndexPath(UITableView*, const NSIndexPath&) override { return 80; }
};

struct Case {
    const char* name;
    std::function<UITableViewCell*()> make;
    // Sets the short texts (before) or the long ones (after).
    std::function<void(UITableViewCell*, bool longTexts)> fill;
};

UITableViewCell* styled(int style)
{
    return new UITableViewCell(style, QStringLiteral("Row"));
}

void fillBuiltIn(UITableViewCell* c, bool longer)
{
    c->textLabel()->setText(QStringLiteral("Day"));
    if (c->detailTextLabel())
        c->detailTextLabel()->setText(longer ? QStringLiteral("Wednesday 15th") : QStringLiteral("1st"));
    else
        c->textLabel()->setText(longer ? QStringLiteral("Billing Cycle Day of Month") : QStringLiteral("Day"));
}

template <class Cell>
void fillPair(UITableViewCell* c, bool longer)
{
    auto* cell = static_cast<Cell*>(c);
    cell->textLabel->setText(QStringLiteral("Ends"));
    cell->detailTextLabel->setText(longer ? QStringLiteral("9 Jan 2027, 10:33") : QStringLiteral("1 Jan"));
}

TEST(CellRelayout, ALabelGivenANewTextIsLaidOutAgainInEveryKindOfCell)
{
    const std::vector<Case> cases = {
        {"value1", [] { return styled(UITableViewCellStyleValue1); }, fillBuiltIn},
        {"value2", [] { return styled(UITableViewCellStyleValue2); }, fillBuiltIn},
        {"subtitle", [] { return styled(UITableViewCellStyleSubtitle); }, fillBuiltIn},
        {"default", [] { return styled(UITableViewCellStyleDefault); }, fillBuiltIn},
        {"value1 with a checkmark",
         [] {
             UITableViewCell* c = styled(UITableViewCellStyleValue1);
             c->setAccessoryType(UITableViewCellAccessoryCheckmark);
             return c;
         },
         fillBuiltIn},
        {"VazTableCell", [] { return new VazTableCell; },
         [](UITableViewCell* c, bool longer) {
             fillPair<VazTableCell>(c, longer);
             auto* cell = static_cast<VazTableCell*>(c);
             cell->text2Label->setText(QStringLiteral("Projected"));
             cell->detail2TextLabel->setText(longer ? QStringLiteral("1,234,567.89 MB") : QStringLiteral("1 MB"));
         }},
        {"VazCopyTableCell", [] { return new VazCopyTableCell; }, fillPair<VazCopyTableCell>},
        {"VazSwitchTableCell", [] { return new VazSwitchTableCell; },
         [](UITableViewCell* c, bool longer) {
             auto* cell = static_cast<VazSwitchTableCell*>(c);
             cell->textLabel->setText(longer ? QStringLiteral("Alert at End Date") : QStringLiteral("Alert"));
             cell->detailTextLabel->setText(longer ? QStringLiteral("Sat 9 Jan 2027") : QString());
         }},
        {"VazTraceNodeTableCell", [] { return new VazTraceNodeTableCell; },
         [](UITableViewCell* c, bool longer) {
             auto* cell = static_cast<VazTraceNodeTableCell*>(c);
             cell->nodeNumLabel->setText(QStringLiteral("3"));
             cell->textLabel->setText(QStringLiteral("router"));
             cell->detailTopTextLabel->setText(longer ? QStringLiteral("1234.5 ms") : QStringLiteral("1 ms"));
             cell->detailTextLabel->setText(QStringLiteral("10.0.0.1"));
         }},
        {"VazTextFieldCell", [] { return new VazTextFieldCell; },
         [](UITableViewCell* c, bool longer) {
             static_cast<VazTextFieldCell*>(c)->textLabel->setText(longer ? QStringLiteral("Quota (MB)") : QStringLiteral("Q"));
         }},
        {"VazDataUsageCell", [] { return new VazDataUsageCell; },
         [](UITableViewCell* c, bool longer) {
             auto* cell = static_cast<VazDataUsageCell*>(c);
             cell->bytesInLabel->setText(longer ? QStringLiteral("12.34 MB") : QStringLiteral("1 KB"));
             cell->bytesOutLabel->setText(QStringLiteral("2 KB"));
             cell->bytesTotalLabel->setText(longer ? QStringLiteral("99.99 MB") : QStringLiteral("3 KB"));
         }},
        {"VazAddressCell", [] { return new VazAddressCell; },
         [](UITableViewCell* c, bool longer) {
             static_cast<VazAddressCell*>(c)->setAddress(longer ? QStringList{QStringLiteral("1 Long Road"), QStringLiteral("Town")}
                                                                : QStringList{QStringLiteral("1")});
         }},
    };
    for (double width : {320.0, 390.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(width)));
            UIWindow window(CGRect(0, 0, width, 300));
            auto* table = new UITableView(window.bounds());
            HeldCells held;
            held.cells.push_back(c.make());
            table->setDataSource(&held);
            table->setDelegate(&held);
            window.addSubview(table);
            window.show();
            c.fill(held.cells[0], false);
            table->reloadData();
            settle();
            ASSERT_TRUE(labelsFit(&window)) << "the short texts fit to begin with";
            c.fill(held.cells[0], true);
            settle();
            EXPECT_TRUE(labelsFit(&window));
            // Shorter again: the other label gets its room back.
            c.fill(held.cells[0], false);
            settle();
            EXPECT_TRUE(labelsFit(&window));
        }
    }
}

TEST(CellRelayout, AReloadThatOnlyChangesTextsLaysTheReusedCellOutAgain)
{
    // The editors' pattern: a choice reloads the table, which hands the same
    // cell back with a longer detail.
    struct Reused : UITableViewDataSource {
        QString detail = QStringLiteral("1st");
        int numberOfRowsInSection(UITableView*, int) override { return 1; }
        UITableViewCell* cellForRowAtIndexPath(UITableView* t, const NSIndexPath&) override
        {
            UITableViewCell* cell = t->dequeueReusableCellWithIdentifier(QStringLiteral("Day"));
            cell->textLabel()->setText(QStringLiteral("Billing Cycle Day of Month"));
            cell->detailTextLabel()->setText(detail);
            return cell;
        }
    } source;
    UIWindow window(CGRect(0, 0, 320, 200));
    auto* table = new UITableView(window.bounds());
    table->registerClassForCellReuseIdentifier<UITableViewCell>(QStringLiteral("Day"), UITableViewCellStyleValue1);
    table->setDataSource(&source);
    window.addSubview(table);
    window.show();
    table->reloadData();
    settle();
    UITableViewCell* cell = table->visibleCells().at(0);
    for (const QString& d : {QStringLiteral("15th"), QStringLiteral("22nd"), QStringLiteral("1st")}) {
        source.detail = d;
        table->reloadData();
        settle();
        ASSERT_EQ(table->visibleCells().at(0), cell) << "the same cell, reused";
        const CGRect f = cell->detailTextLabel()->frame();
        EXPECT_GE(f.width() + 1, cell->detailTextLabel()->sizeThatFits(CGSize()).width()) << d.toStdString();
        EXPECT_TRUE(labelsFit(&window)) << d.toStdString();
    }
}

// A cell that sets its labels' fonts while it lays them out (as the summary's
// does to fit a long usage) is laid out once, not on every pass after.
TEST(CellRelayout, FontsSetDuringTheCellsOwnLayoutAskForNoFurtherPass)
{
    struct Fitting : UITableViewCell {
        int layouts = 0;
        using UITableViewCell::UITableViewCell;
        void layoutSubviews() override
        {
            ++layouts;
            UITableViewCell::layoutSubviews();
            textLabel()->setFont(UIFont::boldSystemFontOfSize(40));
            textLabel()->setFont(UIFont::boldSystemFontOfSize(layouts % 2 ? 30 : 31));
        }
    };
    auto* cell = new Fitting(UITableViewCellStyleDefault);
    UIWindow window(CGRect(0, 0, 320, 100));
    window.addSubview(cell);
    window.show();
    settle();
    cell->textLabel()->setText(QStringLiteral("123.45"));
    settle(5);
    const int after = cell->layouts;
    settle(5);
    EXPECT_EQ(cell->layouts, after);
}

} // namespace
} // namespace quovan
