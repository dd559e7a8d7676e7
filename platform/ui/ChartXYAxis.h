#pragma once
// One axis of an XY graph: its line, ticks, labels (given, or automatic),
// grid lines and title. The x axis runs along y = orthogonalCoordinate, the
// y axis along x = orthogonalCoordinate.
#include "platform/ui/ChartTypes.h"
#include "platform/ui/ChartXYPlotSpace.h"
#include <QPainter>
#include <optional>
#include <set>
#include <vector>

namespace quovan {

struct ChartAxisLabel {
    QString text;
    ChartTextStyle textStyle;
    double tickLocation = 0;
    double offset = 0;
};

class ChartXYAxis {
public:
    enum class Coordinate { X, Y };
    explicit ChartXYAxis(Coordinate c) : coordinate_(c) {}
    Coordinate coordinate() const { return coordinate_; }

    QString title;
    ChartTextStyle titleTextStyle;
    double titleOffset = 30;
    std::optional<ChartLineStyle> axisLineStyle = ChartLineStyle{};
    int labelingPolicy = ChartAxisLabelingPolicyFixedInterval;
    ChartTextStyle labelTextStyle;
    double labelOffset = 2;
    std::optional<ChartLineStyle> majorTickLineStyle = ChartLineStyle{};
    double majorTickLength = 5;
    std::optional<ChartLineStyle> minorTickLineStyle;
    double minorTickLength = 3;
    std::optional<ChartLineStyle> majorGridLineStyle;
    std::optional<ChartLineStyle> minorGridLineStyle;
    int minorTicksPerInterval = 1;
    double majorIntervalLength = 1; // the fixed-interval policy
    double orthogonalCoordinate = 0;
    std::vector<ChartAxisLabel> axisLabels;
    std::set<double> majorTickLocations;

    // The major ticks and labels drawn now for the given range: the given
    // ones (no labelling policy), or chosen for the range (automatic: about
    // five steps of 1, 2 or 5 times a power of ten).
    struct Tick {
        double location;
        QString text;
    };
    std::vector<Tick> majorTicks(const ChartPlotRange& range) const;
    std::vector<double> minorTicks(const ChartPlotRange& range) const;
    // The step automatic labelling takes for a range.
    static double automaticInterval(double length);
    static QString formatTick(double value, double interval);

    void drawGrid(QPainter& p, const ChartXYPlotSpace& space, const QRectF& area) const;
    void draw(QPainter& p, const ChartXYPlotSpace& space, const QRectF& area) const;

private:
    Coordinate coordinate_;
};

struct ChartXYAxisSet {
    ChartXYAxis xAxis{ChartXYAxis::Coordinate::X};
    ChartXYAxis yAxis{ChartXYAxis::Coordinate::Y};
};

} // namespace quovan
