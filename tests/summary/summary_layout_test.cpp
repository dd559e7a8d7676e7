// The summary's rows: which cell and height each row has, by billing-cycle
// sync, number of counters and idiom.
#include "tests/summary/SummaryScene.h"
#include "tests/support/ScreenTest.h"
#include "usage/model/QuovanUsageModel.h"

#include <gtest/gtest.h>

namespace quovan {
namespace {

TEST(SummaryTab, FactoryMakesTheSummaryOnTopOfTheFirstTab)
{
    UsageBench bench;
    SummaryScene s(bench);
    ASSERT_EQ(s.nav->viewControllers().size(), 1u);
    EXPECT_NE(dynamic_cast<QuovanSummaryVC*>(s.nav->topViewController()), nullptr);
    EXPECT_EQ(s.summary()->title(), QStringLiteral("Quovan Pro"));
    EXPECT_EQ(s.summary()->storyboardIdentifier(), QStringLiteral("Summary"));
    EXPECT_EQ(s.nav->storyboard()->name(), summaryStoryboardName());
    EXPECT_TRUE(s.summary()->isOnScreen());
    EXPECT_EQ(s.table()->numberOfRowsInSection(0), 6);
}

} // namespace
} // namespace quovan
