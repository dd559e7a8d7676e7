// The value scale and the bar answers both charts share.
#include "tests/usage_charts/ChartFixture.h"
#include "usage/screens/QuovanGraphBars.h"

#include <gtest/gtest.h>

namespace quovan {

namespace {

DayUsageEntry day(ByteCount in, ByteCount out) { return DayUsageEntry{QDateTime(), in, out, in + out}; }

} // namespace

TEST(GraphScale, AxisLengthIsTheFirstStepAboveThePeak)
{
    const struct {
        float peak;
        double length;
    } cases[] = {
        {0, 0.1},     {0.09f, 0.1},  {0.1f, 0.25},   {0.2f, 0.25},     {1.0f, 2.5}, {2.4f, 2.5},
        {99.9f, 100}, {100, 250},    {999, 1000},    {2499, 2500},
        // Past the last step the axis is as long as the peak.
        {2500, 2500}, {2600, 2600},  {1e9f, 1e9f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(float(graphAxisLength(c.peak)), float(c.length)) << "peak " << c.peak;
}

TEST(GraphScale, PeakOfReceivedPlusSentInTheDisplayUnit)
{
    const std::vector<DayUsageEntry> days{day(MiB / 2, MiB / 4), day(MiB, 0), day(0, 0)};
    EXPECT_FLOAT_EQ(graphPeak(days, graphUnitDivisor(0)), 1.0f);
    EXPECT_FLOAT_EQ(graphPeak(days, graphUnitDivisor(1)), 1024.0f);
    EXPECT_FLOAT_EQ(graphPeak({}, graphUnitDivisor(0)), 0.0f);
    EXPECT_FLOAT_EQ(float(graphAxisLength(graphPeak(days, graphUnitDivisor(0)))), 2.5f) << "a peak of exactly 1 MB";

    // Two counts near the top of 64 bits: no wrap to a small sum.
    const ByteCount huge = ~0ull - 10;
    const float peak = graphPeak({day(huge, huge)}, graphUnitDivisor(2));
    EXPECT_GT(peak, 3.0e10f);
    EXPECT_FLOAT_EQ(float(graphAxisLength(peak)), peak);
}

TEST(GraphScale, DisplayUnitsSettingChoosesTheDivisor)
{
    const struct {
        QVariant setting;
        double divisor;
    } cases[] = {
        {QVariant(), 1048576.0},                      // absent
        {QVariant(qint64(0)), 1048576.0},
        {QVariant(qint64(1)), 1024.0},
        {QVariant(qint64(2)), 1073741824.0},
        {QVariant(qint64(3)), 1048576.0},             // any other code
        {QVariant(qint64(-1)), 1048576.0},
        {QVariant(QStringLiteral("2")), 1073741824.0}, // a number kept as text
        {QVariant(QStringLiteral("lots")), 1048576.0}, // unreadable
        {QVariant(QVariantList{1}), 1048576.0},
    };
    for (const auto& c : cases) {
        UserDefaults::standard().setObject(c.setting, QStringLiteral("Display Units"));
        EXPECT_EQ(graphUnitDivisor(graphDisplayUnits()), c.divisor) << c.setting.toString().toStdString();
    }
}

TEST(GraphBars, AnswersGiveIndexAndTipsInTheDisplayUnit)
{
    QuovanGraphBars bars;
    auto in = std::make_shared<ChartBarPlot>();
    auto out = std::make_shared<ChartBarPlot>();
    bars.setInPlot(in);
    bars.setOutPlot(out);

    // No list: no records, and a tip asked anyway reads 0.
    EXPECT_EQ(bars.numberOfRecordsForPlot(in.get()), 0u);
    EXPECT_EQ(bars.numberForPlot(in.get(), ChartBarPlotFieldBarTip, 0), 0.0);

    bars.setUsageHistory(std::vector<DayUsageEntry>{day(3072, 1024), day(3 * MiB / 2, MiB / 2)});
    EXPECT_EQ(bars.numberOfRecordsForPlot(out.get()), 2u);
    EXPECT_EQ(bars.numberForPlot(in.get(), ChartBarPlotFieldBarLocation, 1), 1.0);

    const struct {
        qint64 units;
        ChartBarPlot* plot;
        unsigned index;
        double tip;
    } cases[] = {
        {1, in.get(), 0, 3.0},  // 3,072 bytes in kilobytes; the y title still reads MB
        {1, out.get(), 0, 4.0}, // received plus sent
        {0, in.get(), 1, 1.5},
        {0, out.get(), 1, 2.0},
        {0, nullptr, 1, 2.0},   // any plot but the red one is received plus sent
        {2, out.get(), 1, 2.0 / 1024},
    };
    for (const auto& c : cases) {
        UserDefaults::standard().setInteger(c.units, QStringLiteral("Display Units"));
        const auto tip = bars.numberForPlot(c.plot, ChartBarPlotFieldBarTip, c.index);
        ASSERT_TRUE(tip);
        EXPECT_FLOAT_EQ(float(*tip), float(c.tip)) << "units " << c.units << " index " << c.index;
    }
    EXPECT_FALSE(bars.numberForPlot(in.get(), ChartBarPlotFieldBarBase, 0)) << "no other field";
    EXPECT_FALSE(bars.numberForPlot(in.get(), ChartBarPlotFieldBarTip, 2)) << "past the list";
}

} // namespace quovan
