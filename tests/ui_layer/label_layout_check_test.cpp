// The screenshot tests' check for cut and overlapping text, on small scenes
// with one fault each.
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "toolkit/ui/VazOverlayView.h"
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace quovan {
namespace {

UILabel* label(UIView& parent, const QString& text, const CGRect& frame, int lines = 1)
{
    auto* l = new UILabel(frame);
    l->setFont(UIFont::systemFontOfSize(17));
    l->setText(text);
    l->setNumberOfLines(lines);
    parent.addSubview(l);
    return l;
}

struct Overlay : VazOverlayView {
    void escapePressed() override {}
};

TEST(LabelLayoutCheck, FindsCutAndOverlappingTextAndPassesTextThatFits)
{
    struct Case {
        const char* what;
        std::function<void(UIView&)> build;
        int problems;
    };
    const std::vector<Case> cases = {
        {"fits", [](UIView& v) { label(v, "Usage", CGRect(10, 10, 200, 30)); }, 0},
        {"hidden labels do not count", [](UIView& v) { label(v, "A long text in a short frame", CGRect(10, 10, 20, 30))->setHidden(true); }, 0},
        {"elided", [](UIView& v) { label(v, "New Cellular Counter", CGRect(10, 10, 90, 30)); }, 1},
        {"too low", [](UIView& v) { label(v, "Usage", CGRect(10, 10, 200, 8)); }, 1},
        {"more lines than allowed", [](UIView& v) { label(v, "one two three four five six seven", CGRect(10, 10, 80, 200), 2); }, 1},
        {"wrapped lines that fit", [](UIView& v) { label(v, "one two three four", CGRect(10, 10, 80, 200), 0); }, 0},
        {"cut by its parent", [](UIView& v) {
             auto* box = new UIView(CGRect(0, 0, 60, 60));
             v.addSubview(box);
             label(*box, "Usage History", CGRect(10, 10, 200, 30));
         }, 1},
        {"scrolled out of a scroll view is not cut", [](UIView& v) {
             auto* scroll = new UIScrollView(CGRect(0, 0, 300, 40));
             v.addSubview(scroll);
             scroll->setContentSize(CGSize(300, 400));
             label(*scroll, "Further down", CGRect(10, 30, 200, 30));
         }, 0},
        {"a scroll view running past its parent's edge: the row there waits to be scrolled to", [](UIView& v) {
             auto* box = new UIView(CGRect(0, 0, 300, 60));
             v.addSubview(box);
             auto* scroll = new UIScrollView(CGRect(0, 0, 300, 200));
             box->addSubview(scroll);
             scroll->setContentSize(CGSize(300, 400));
             label(*scroll, "Usage History", CGRect(10, 45, 200, 30));
         }, 0},
        {"cut by its own cell inside a scroll view", [](UIView& v) {
             auto* scroll = new UIScrollView(CGRect(0, 0, 300, 200));
             v.addSubview(scroll);
             scroll->setContentSize(CGSize(300, 400));
             auto* cell = new UIView(CGRect(0, 0, 300, 20));
             scroll->addSubview(cell);
             label(*cell, "Usage History", CGRect(10, 5, 200, 30));
         }, 1},
        {"an overlay's text over the screen's: the overlay covers it", [](UIView& v) {
             label(v, "2 GB - 2048 MB", CGRect(10, 10, 200, 30));
             auto* overlay = new Overlay;
             overlay->setFrame(CGRect(0, 0, 320, 300));
             v.addSubview(overlay);
             label(*overlay, "Continue", CGRect(60, 12, 120, 30));
         }, 0},
        {"two texts of one overlay still overlap", [](UIView& v) {
             auto* overlay = new Overlay;
             overlay->setFrame(CGRect(0, 0, 320, 300));
             v.addSubview(overlay);
             label(*overlay, "Projected", CGRect(10, 10, 200, 30));
             label(*overlay, "325.65 MB", CGRect(60, 12, 120, 30))->setTextAlignment(NSTextAlignmentLeft);
         }, 1},
        {"overlapping", [](UIView& v) {
             label(v, "Projected", CGRect(10, 10, 200, 30));
             label(v, "325.65 MB", CGRect(60, 12, 120, 30))->setTextAlignment(NSTextAlignmentLeft);
         }, 1},
        {"touching parts of one number", [](UIView& v) {
             UILabel* whole = label(v, "720", CGRect(10, 10, 0, 40));
             whole->setFrame(CGRect(10, 10, whole->sizeThatFits(CGSize()).width(), 40));
             label(v, ".00 MB", CGRect(10 + whole->frame().width(), 20, 80, 24));
         }, 0},
        {"a button's cut title", [](UIView& v) {
             auto* b = new UIButton(UIButtonTypeSystem, CGRect(10, 10, 40, 40));
             b->setTitle(QStringLiteral("Settings"));
             v.addSubview(b);
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIView root(CGRect(0, 0, 320, 300));
        c.build(root);
        const QStringList problems = clippedOrOverlappingLabels(&root);
        EXPECT_EQ(problems.size(), c.problems) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(LabelLayoutCheck, TableCellsOfARichTextViewMustKeepApart)
{
    for (const auto& [padding, problems] : {std::pair{0, 1}, std::pair{12, 0}}) {
        SCOPED_TRACE(padding);
        UIView root(CGRect(0, 0, 600, 300));
        auto* browser = new QTextBrowser(&root);
        browser->setGeometry(0, 0, 600, 300);
        browser->setHtml(QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\"><tr><td style=\"padding-right: %1px\">"
                                        "Projected for the cycle</td><td>325.65 MB</td></tr></table>")
                             .arg(padding));
        grabView(&root); // lays the document out, as a screenshot does
        EXPECT_EQ(clippedOrOverlappingLabels(&root).size(), problems) << clippedOrOverlappingLabels(&root).join('\n').toStdString();
    }
}

} // namespace
} // namespace quovan
