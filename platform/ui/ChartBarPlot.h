#pragma once
// Vertical bars from a data source: field 0 gives each bar's location,
// field 1 its tip (field 2 its base when bases vary, else baseValue). Width
// and offset are in x units; the bar of location L spans
// [L + offset - width/2, L + offset + width/2]. Values are asked only when
// the plot (re)loads its data.
#include "platform/ui/ChartTypes.h"
#include "platform/ui/ChartXYPlotSpace.h"
#include <QPainter>
#include <memory>
#include <optional>
#include <vector>

namespace quovan {

class ChartBarPlot;

class ChartBarPlotDataSource {
public:
    virtual ~ChartBarPlotDataSource() = default;
    virtual unsigned numberOfRecordsForPlot(ChartBarPlot* plot) = 0;
    // nullopt: no value for that field.
    virtual std::optional<double> numberForPlot(ChartBarPlot* plot, unsigned field, unsigned recordIndex) = 0;
};

class ChartBarPlot {
public:
    // Bars with a rounded-tube gradient of the colour.
    static std::shared_ptr<ChartBarPlot> tubularBarPlotWithColor(const QColor& color, bool horizontalBars = false);
    ChartBarPlot() = default;

    void setDataSource(ChartBarPlotDataSource* ds) { dataSource_ = ds; dirty_ = true; }
    ChartBarPlotDataSource* dataSource() const { return dataSource_; }
    double barWidth() const { return barWidth_; }
    void setBarWidth(double w) { barWidth_ = w; }
    double barOffset() const { return barOffset_; }
    void setBarOffset(double o) { barOffset_ = o; }
    double baseValue() const { return baseValue_; }
    void setBaseValue(double v) { baseValue_ = v; }
    void setBarBasesVary(bool vary) { basesVary_ = vary; }
    ChartLineStyle lineStyle() const { return line_; }
    void setLineStyle(const ChartLineStyle& s) { line_ = s; hasLine_ = true; }
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& c) { fill_ = c; }
    bool isTubular() const { return tubular_; }
    void setIdentifier(const QString& id) { identifier_ = id; }
    QString identifier() const { return identifier_; }
    ChartXYPlotSpace* plotSpace() const { return space_; }
    void setPlotSpace(ChartXYPlotSpace* space) { space_ = space; }

    void reloadData() { dirty_ = true; }
    struct Bar {
        double location = 0, tip = 0, base = 0;
    };
    // The bars from the data source (loading them when asked to reload).
    const std::vector<Bar>& bars();
    // Each bar's rectangle in the plot area's coordinates; empty when a range has no length.
    std::vector<QRectF> barRects(const QRectF& plotArea);
    void draw(QPainter& painter, const QRectF& plotArea);

private:
    ChartBarPlotDataSource* dataSource_ = nullptr;
    ChartXYPlotSpace* space_ = nullptr;
    double barWidth_ = 0.5, barOffset_ = 0, baseValue_ = 0;
    bool basesVary_ = false;
    ChartLineStyle line_;
    bool hasLine_ = false;
    QColor fill_ = Qt::black;
    bool tubular_ = false;
    QString identifier_;
    bool dirty_ = true;
    std::vector<Bar> bars_;
};

} // namespace quovan
