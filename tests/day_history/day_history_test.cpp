#include "platform/foundation/Clock.h"
#include "usage/model/DayHistory.h"

#include <gtest/gtest.h>

namespace quovan {

namespace {

class DayHistoryTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { Calendar::setTimeZoneForTesting(QTimeZone(GetParam())); }
    void TearDown() override { Calendar::setTimeZoneForTesting(QTimeZone()); }

    static QDateTime at(int y, int mo, int d, int h, int mi = 0)
    {
        return Calendar::dateFromComponents(y, mo, d, h, mi);
    }
    static HistorySample row(const QDateTime& t, ByteCount in, ByteCount out = 0,
                             std::optional<QDateTime> boot = std::nullopt)
    {
        return {t, in, out, boot};
    }
};

} // namespace

TEST_P(DayHistoryTest, FewerThanTwoRowsGiveNothing)
{
    EXPECT_TRUE(buildDayHistoryFromSamples({}).empty());
    EXPECT_TRUE(buildDayHistoryFromSamples({row(at(2026, 5, 1, 10), 5)}).empty());
}

TEST_P(DayHistoryTest, SameDayRowsMakeOneEntry)
{
    auto list = buildDayHistoryFromSamples({row(at(2026, 5, 1, 10), 1000, 10), row(at(2026, 5, 1, 15), 4000, 30)});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].date, Calendar::startOfDay(at(2026, 5, 1, 12)));
    EXPECT_EQ(list[0].usedIn, 3000u);
    EXPECT_EQ(list[0].usedOut, 20u);
    EXPECT_EQ(list[0].total, 3020u);
}

TEST_P(DayHistoryTest, IntervalSplitAtMidnightByShare)
{
    auto list = buildDayHistoryFromSamples(
        {row(at(2026, 5, 1, 20), 1000), row(at(2026, 5, 1, 23), 1000), row(at(2026, 5, 2, 1), 3000)});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].usedIn, 1000u);
    EXPECT_EQ(list[1].usedIn, 1000u);
    EXPECT_EQ(list[1].date, Calendar::startOfDay(at(2026, 5, 2, 12)));
    EXPECT_EQ(list[1].total, 2000u);
}

TEST_P(DayHistoryTest, GapDaysGetEmptyEntriesAndTheRestGoesToTheRowsDay)
{
    auto list = buildDayHistoryFromSamples(
        {row(at(2026, 5, 1, 20), 0), row(at(2026, 5, 1, 22), 0), row(at(2026, 5, 4, 2), 52000)});
    ASSERT_EQ(list.size(), 4u);
    // Shares are computed in double precision and truncated.
    EXPECT_NEAR(double(list[0].usedIn), 2000, 1);
    for (int i : {1, 2}) {
        EXPECT_EQ(list[i].usedIn, 0u);
        EXPECT_EQ(list[i].total, 0u);
        EXPECT_EQ(list[i].date, Calendar::startOfDay(at(2026, 5, 1 + i, 12)));
    }
    EXPECT_NEAR(double(list[3].usedIn), 50000, 1);
    EXPECT_NEAR(double(list[3].total), 52000, 1);
}

TEST_P(DayHistoryTest, RestartAndFallingCounts)
{
    const QDateTime boot = at(2026, 5, 1, 6);
    auto restarted = buildDayHistoryFromSamples(
        {row(at(2026, 5, 1, 10), 90000, 0, boot), row(at(2026, 5, 1, 11), 500, 0, boot.addSecs(12))});
    EXPECT_EQ(restarted.at(0).usedIn, 500u);
    auto fell = buildDayHistoryFromSamples(
        {row(at(2026, 5, 1, 10), 90000, 0, boot), row(at(2026, 5, 1, 11), 500, 0, boot.addSecs(10))});
    EXPECT_EQ(fell.at(0).usedIn, 0u);
}

TEST_P(DayHistoryTest, RowAtMidnightCountsToTheEarlierDay)
{
    auto list = buildDayHistoryFromSamples({row(at(2026, 5, 1, 10), 0), row(at(2026, 5, 1, 12), 100),
                                            row(at(2026, 5, 2, 0), 300)});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].usedIn, 300u);
}

TEST_P(DayHistoryTest, LongGapStopsFillingAt36Entries)
{
    std::vector<HistorySample> rows = {row(at(2026, 1, 1, 10), 0), row(at(2026, 1, 1, 11), 12)};
    rows.push_back(row(at(2026, 1, 2, 11), 30));
    rows.push_back(row(at(2026, 1, 3, 11), 40));
    rows.push_back(row(at(2026, 2, 12, 11), 41)); // 40 days after the third day
    auto list = buildDayHistoryFromSamples(rows);
    ASSERT_EQ(list.size(), 37u);
    EXPECT_EQ(list[35].total, 0u);
    EXPECT_EQ(list[36].date, Calendar::startOfDay(at(2026, 2, 12, 11)));
}

TEST_P(DayHistoryTest, EqualTimeStampsNeverDivideByZero)
{
    const QDateTime t = at(2026, 5, 2, 0);
    auto list = buildDayHistoryFromSamples({row(at(2026, 5, 1, 10), 0), row(at(2026, 5, 1, 23), 10), row(t, 20), row(t, 50)});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].usedIn, 50u);
}

TEST_P(DayHistoryTest, DaysAcrossDaylightSavingChangesStartAtLocalMidnight)
{
    // Spans the spring and autumn changes of zones that have them.
    for (auto [from, to] : {std::pair{QDate(2026, 3, 27), QDate(2026, 4, 1)}, std::pair{QDate(2026, 10, 23), QDate(2026, 10, 28)},
                            std::pair{QDate(2018, 11, 2), QDate(2018, 11, 6)}}) {
        auto list = buildDayHistoryFromSamples(
            {row(Calendar::startOfDay(from).addSecs(3600 * 20), 0), row(Calendar::startOfDay(from).addSecs(3600 * 21), 10),
             row(Calendar::startOfDay(to).addSecs(3600 * 12), 1000)});
        ASSERT_EQ(list.size(), size_t(from.daysTo(to) + 1));
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].date, Calendar::startOfDay(from.addDays(qint64(i)))) << i;
            EXPECT_EQ(Calendar::localDate(list[i].date), from.addDays(qint64(i)));
        }
    }
}

TEST(DayHistoryCut, LastEntries)
{
    std::vector<DayUsageEntry> list(31);
    for (size_t i = 0; i < list.size(); ++i)
        list[i].usedIn = i;
    auto cut = lastDayEntries(list, 30);
    ASSERT_EQ(cut.size(), 30u);
    EXPECT_EQ(cut.front().usedIn, 1u);
    EXPECT_EQ(lastDayEntries(std::vector<DayUsageEntry>(5), 5).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Zones, DayHistoryTest,
                         ::testing::Values("UTC", "Europe/Berlin", "America/Sao_Paulo"),
                         [](const auto& info) {
                             std::string s = info.param;
                             for (char& c : s)
                                 if (c == '/')
                                     c = '_';
                             return s;
                         });

} // namespace quovan
