#include "usage/screens/QuovanGraphBars.h"

#include "platform/foundation/UserDefaults.h"

#include <array>
#include <cmath>

namespace quovan {

namespace {

// Bar tips are scaled by powers of two, as single-precision factors.
float unitFactor(qint64 displayUnits)
{
    switch (displayUnits) {
    case 1: return std::ldexp(1.0f, -10);
    case 2: return std::ldexp(1.0f, -30);
    default: return std::ldexp(1.0f, -20);
    }
}

} // namespace

double graphUnitDivisor(qint64 displayUnits)
{
    switch (displayUnits) {
    case 1: return 1024.0;
    case 2: return 1073741824.0;
    default: return 1048576.0;
    }
}

qint64 graphDisplayUnits() { return UserDefaults::standard().integerForKey(QStringLiteral("Display Units")); }

float graphPeak(const std::vector<DayUsageEntry>& history, double divisor)
{
    float peak = 0;
    const float d = float(divisor);
    for (const DayUsageEntry& e : history) {
        // Summed as floats: two counts near the top of 64 bits must not wrap.
        const float day = (float(e.usedIn) + float(e.usedOut)) / d;
        if (day > peak)
            peak = day;
    }
    return peak;
}

double graphAxisLength(float peak)
{
    static constexpr std::array<double, 14> steps{0.1, 0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100, 250, 500, 1000, 2500};
    for (double step : steps)
        if (step > double(peak))
            return step;
    return double(peak);
}

QuovanGraphBars::~QuovanGraphBars()
{
    // A graph kept by someone else must not ask a data source that has gone.
    for (const auto& plot : {inPlot_, outPlot_})
        if (plot && plot->dataSource() == this)
            plot->setDataSource(nullptr);
}

unsigned QuovanGraphBars::numberOfRecordsForPlot(ChartBarPlot*)
{
    return usageHistory_ ? unsigned(usageHistory_->size()) : 0;
}

std::optional<double> QuovanGraphBars::numberForPlot(ChartBarPlot* plot, unsigned field, unsigned recordIndex)
{
    if (field == ChartBarPlotFieldBarLocation)
        return double(recordIndex);
    if (field != ChartBarPlotFieldBarTip)
        return std::nullopt;
    if (!usageHistory_)
        return 0.0;
    if (recordIndex >= usageHistory_->size())
        return std::nullopt;
    const DayUsageEntry& e = (*usageHistory_)[recordIndex];
    const bool isIn = plot && plot == inPlot_.get();
    const float bytes = isIn ? float(e.usedIn) : float(e.usedIn) + float(e.usedOut);
    return double(bytes * unitFactor(graphDisplayUnits()));
}

void QuovanGraphBars::configureBarPlots(ChartXYGraph& graph, double barWidth, double barOffset)
{
    inPlot_ = ChartBarPlot::tubularBarPlotWithColor(ChartColor::redColor(), false);
    outPlot_ = ChartBarPlot::tubularBarPlotWithColor(ChartColor::greenColor(), false);
    const ChartLineStyle line{ChartColor::lightGrayColor(), 0.25};
    // Green first, so that the red bars are drawn over them.
    for (const auto& plot : {outPlot_, inPlot_}) {
        plot->setDataSource(this);
        plot->setBarWidth(barWidth);
        plot->setBarOffset(barOffset);
        plot->setLineStyle(line);
        graph.addPlot(plot, graph.defaultPlotSpace());
    }
}

void QuovanGraphBars::applyValueScale(ChartXYGraph& graph) const
{
    const float peak = usageHistory_ ? graphPeak(*usageHistory_, graphUnitDivisor(graphDisplayUnits())) : 0.0f;
    graph.defaultPlotSpace()->setYRange(ChartPlotRange::make(0, graphAxisLength(peak)));
}

} // namespace quovan
