// The model's day history over a real store: interface choice, the two-hour
// cache, clearing, and rows the clock got wrong.
#include "platform/foundation/Clock.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"

#include <gtest/gtest.h>

namespace quovan {

namespace {

class ModelDayHistoryTest : public ::testing::Test {
protected:
    UsageBench bench;
    void SetUp() override { Calendar::setTimeZoneForTesting(QTimeZone("UTC")); }
    void TearDown() override { Calendar::setTimeZoneForTesting(QTimeZone()); }

    static void addRow(const QDateTime& t, ByteCount cellIn, ByteCount wifiIn)
    {
        auto ctx = QuovanStore::context();
        auto row = ctx->insertNewObject(QStringLiteral("History"));
        row->setValue(t, QStringLiteral("timeStamp"));
        row->setValue(QVariant::fromValue<quint64>(cellIn), QStringLiteral("CellIn"));
        row->setValue(QVariant::fromValue<quint64>(0), QStringLiteral("CellOut"));
        row->setValue(QVariant::fromValue<quint64>(wifiIn), QStringLiteral("WifiIn"));
        row->setValue(QVariant::fromValue<quint64>(0), QStringLiteral("WifiOut"));
        ASSERT_TRUE(ctx->save());
    }
};

} // namespace

TEST_F(ModelDayHistoryTest, InterfaceChoiceCacheAndClear)
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    const QDateTime now = bench.now();
    EXPECT_FALSE(model.buildDayHistory(&model.cell()));
    addRow(now.addSecs(-7200), 100, 1000);
    addRow(now.addSecs(-3600), 400, 5000);

    auto cell = model.buildDayHistory(&model.cell());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->back().usedIn, 300u);
    auto wifi = model.recentDayHistory(nullptr);
    ASSERT_TRUE(wifi);
    EXPECT_EQ(wifi->back().usedIn, 4000u);
    EXPECT_EQ(model.dayHistoryForBillingCycle()->back().usedIn, 4000u); // no active interface: Wi-Fi

    addRow(now.addSecs(-60), 900, 5000);
    EXPECT_EQ(model.buildDayHistory(&model.cell())->back().usedIn, 300u); // cached
    bench.advance(7201);
    EXPECT_EQ(model.buildDayHistory(&model.cell())->back().usedIn, 800u);

    model.clearHistory();
    EXPECT_FALSE(model.buildDayHistory(&model.cell()));
}

TEST_F(ModelDayHistoryTest, RowsFromTheFutureAndOutOfOrderInserts)
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    const QDateTime now = bench.now();
    addRow(now.addSecs(-3600), 0, 300);
    addRow(now.addSecs(-7200), 0, 100); // inserted late, older
    addRow(now.addDays(400), 0, 999999); // written while the clock was far ahead
    auto list = model.buildDayHistory(&model.wifi());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().usedIn, 200u);
}

} // namespace quovan
