#pragma once
// Maps data coordinates onto the plot area: x and y ranges.
#include "platform/ui/ChartTypes.h"
#include <QPointF>
#include <QRectF>
#include <optional>

namespace quovan {

class ChartXYPlotSpace {
public:
    ChartPlotRange xRange() const { return x_; }
    void setXRange(const ChartPlotRange& r) { x_ = r; }
    ChartPlotRange yRange() const { return y_; }
    void setYRange(const ChartPlotRange& r) { y_ = r; }
    bool isDrawable() const { return x_.isDrawable() && y_.isDrawable(); }
    // The point of the plot area (in the host's coordinates) for a data point;
    // nullopt when a range has no length.
    std::optional<QPointF> plotAreaViewPointForPlotPoint(double x, double y, const QRectF& plotArea) const;
    std::optional<double> viewX(double x, const QRectF& plotArea) const;
    std::optional<double> viewY(double y, const QRectF& plotArea) const;

private:
    ChartPlotRange x_{0, 1};
    ChartPlotRange y_{0, 1};
};

} // namespace quovan
