#pragma once
// An XY graph: paddings, a plot-area frame with its own paddings, a title,
// a default plot space, bar plots and a removable axis set, drawn with a theme.
#include "platform/ui/ChartBarPlot.h"
#include "platform/ui/ChartXYAxis.h"
#include "platform/ui/ChartXYPlotSpace.h"
#include <QPainter>
#include <memory>
#include <vector>

namespace quovan {

struct ChartPlotAreaFrame {
    ChartPaddings paddings;
    bool masksToBorder = true;
    std::optional<ChartLineStyle> borderLineStyle;
    double cornerRadius = 0;
    QColor fill = Qt::transparent;
    QColor fillEnd = Qt::transparent; // a vertical gradient to this colour when set
};

class ChartXYGraph {
public:
    explicit ChartXYGraph(const QRectF& frame = QRectF());

    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& f) { frame_ = f; }
    ChartPaddings paddings;
    ChartPlotAreaFrame plotAreaFrame;
    QString title;
    ChartTextStyle titleTextStyle;
    int titlePlotAreaFrameAnchor = ChartRectAnchorTop;
    QPointF titleDisplacement; // in the component's manner: positive y is up

    // The themes "Dark Gradients", "Plain White", "Plain Black" (unknown names: none).
    void applyTheme(const QString& name);
    QString themeName() const { return theme_; }

    ChartXYPlotSpace* defaultPlotSpace() { return &space_; }
    void addPlot(std::shared_ptr<ChartBarPlot> plot, ChartXYPlotSpace* space = nullptr);
    const std::vector<std::shared_ptr<ChartBarPlot>>& allPlots() const { return plots_; }
    // nullptr once removed.
    ChartXYAxisSet* axisSet() { return axisSet_.get(); }
    void removeAxisSet() { axisSet_.reset(); }
    void setAxisSet(std::unique_ptr<ChartXYAxisSet> set) { axisSet_ = std::move(set); }
    void reloadData();

    // Rectangles in the coordinates of a host of the given bounds.
    QRectF plotAreaFrameRect(const QRectF& bounds) const;
    QRectF plotAreaRect(const QRectF& bounds) const;
    QRectF titleRect(const QRectF& bounds) const;
    void draw(QPainter& p, const QRectF& bounds);

private:
    QRectF frame_;
    QString theme_;
    QColor background_ = Qt::transparent, backgroundEnd_ = Qt::transparent;
    ChartXYPlotSpace space_;
    std::vector<std::shared_ptr<ChartBarPlot>> plots_;
    std::unique_ptr<ChartXYAxisSet> axisSet_;
};

} // namespace quovan
