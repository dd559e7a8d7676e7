#pragma once
// What the usage graph and the recent-history chart share: the day history
// they chart, their two bar plots (red: received; green: received plus sent,
// drawn under the red), the value scale of their y axis and the answers they
// give the bar plots as data source.
#include "platform/ui/ChartBarPlot.h"
#include "platform/ui/ChartXYGraph.h"
#include "usage/model/DayHistory.h"

#include <memory>
#include <optional>
#include <vector>

namespace quovan {

// Bytes per display unit for a "Display Units" code: 1 kilobytes, 2 gigabytes,
// anything else megabytes.
double graphUnitDivisor(qint64 displayUnits);
// The "Display Units" setting (absent or unreadable: 0).
qint64 graphDisplayUnits();
// The largest day (received + sent) in display units, in single precision; 0 for none.
float graphPeak(const std::vector<DayUsageEntry>& history, double divisor);
// The y axis length for a peak: the first step of 0.1, 0.25, ... 2500 above
// it, or the peak itself beyond the last step.
double graphAxisLength(float peak);

class QuovanGraphBars : public ChartBarPlotDataSource {
public:
    ~QuovanGraphBars() override;

    // nullopt: no day history (fewer than two "History" rows).
    const std::optional<std::vector<DayUsageEntry>>& usageHistory() const { return usageHistory_; }
    void setUsageHistory(std::optional<std::vector<DayUsageEntry>> history) { usageHistory_ = std::move(history); }
    std::shared_ptr<ChartBarPlot> inPlot() const { return inPlot_; }
    void setInPlot(std::shared_ptr<ChartBarPlot> plot) { inPlot_ = std::move(plot); }
    std::shared_ptr<ChartBarPlot> outPlot() const { return outPlot_; }
    void setOutPlot(std::shared_ptr<ChartBarPlot> plot) { outPlot_ = std::move(plot); }

    // Field 0: the record index; field 1: "usedIn" for the red plot, "usedIn" +
    // "usedOut" for any other, in display units; nothing for other fields.
    unsigned numberOfRecordsForPlot(ChartBarPlot* plot) override;
    std::optional<double> numberForPlot(ChartBarPlot* plot, unsigned field, unsigned recordIndex) override;

protected:
    // Makes both plots and adds them, green first, to the graph's default plot space.
    void configureBarPlots(ChartXYGraph& graph, double barWidth, double barOffset);
    // The y range (0, axis length) for the day history and the current unit.
    void applyValueScale(ChartXYGraph& graph) const;

private:
    std::optional<std::vector<DayUsageEntry>> usageHistory_;
    std::shared_ptr<ChartBarPlot> inPlot_;
    std::shared_ptr<ChartBarPlot> outPlot_;
};

} // namespace quovan
