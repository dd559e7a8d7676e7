#pragma once
// Screenshot tests: text that does not fit its frame or runs into other text.
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace quovan {

// Every shown label-like widget under root (labels, button titles, bar
// buttons, table cells' labels): a text that needs more width or height than
// its frame gives (elided or cut), or that a parent cuts off (a scroll view's
// own edge aside: its content can be scrolled to), and every pair of texts
// whose painted rectangles touch or overlap in root's coordinates. One
// readable line per problem; empty when all is well.
QStringList clippedOrOverlappingLabels(QWidget* root);

// For EXPECT_TRUE: fails with the problems, one a line.
inline ::testing::AssertionResult labelsFit(QWidget* root)
{
    const QStringList problems = clippedOrOverlappingLabels(root);
    if (problems.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace quovan
