#include "platform/ui/ChartXYGraph.h"
#include "platform/ui/UIFont.h"
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

namespace quovan {

ChartXYGraph::ChartXYGraph(const QRectF& frame) : frame_(frame), axisSet_(std::make_unique<ChartXYAxisSet>())
{
    paddings = ChartPaddings{20, 20, 20, 20};
    plotAreaFrame.paddings = ChartPaddings{20, 20, 20, 20};
}

void ChartXYGraph::applyTheme(const QString& name)
{
    theme_ = name;
    if (!axisSet_)
        axisSet_ = std::make_unique<ChartXYAxisSet>();
    auto style = [this](const QColor& text, const QColor& line) {
        for (ChartXYAxis* a : {&axisSet_->xAxis, &axisSet_->yAxis}) {
            a->axisLineStyle = ChartLineStyle{line, 1};
            a->majorTickLineStyle = ChartLineStyle{line, 1};
            a->labelTextStyle.color = text;
            a->titleTextStyle.color = text;
        }
        titleTextStyle.color = text;
    };
    if (name == QLatin1String("Dark Gradients")) {
        background_ = QColor::fromRgbF(0.24f, 0.24f, 0.26f);
        backgroundEnd_ = QColor::fromRgbF(0.08f, 0.08f, 0.09f);
        plotAreaFrame.fill = QColor::fromRgbF(0.18f, 0.18f, 0.2f);
        plotAreaFrame.fillEnd = QColor::fromRgbF(0.05f, 0.05f, 0.06f);
        plotAreaFrame.borderLineStyle = ChartLineStyle{QColor::fromRgbF(0.4f, 0.4f, 0.42f), 1};
        plotAreaFrame.cornerRadius = 8;
        style(ChartColor::whiteColor(), ChartColor::whiteColor());
    } else if (name == QLatin1String("Plain White")) {
        background_ = backgroundEnd_ = ChartColor::whiteColor();
        plotAreaFrame.fill = plotAreaFrame.fillEnd = ChartColor::whiteColor();
        plotAreaFrame.borderLineStyle.reset();
        plotAreaFrame.cornerRadius = 0;
        style(ChartColor::blackColor(), ChartColor::blackColor());
    } else if (name == QLatin1String("Plain Black")) {
        background_ = backgroundEnd_ = ChartColor::blackColor();
        plotAreaFrame.fill = plotAreaFrame.fillEnd = ChartColor::blackColor();
        plotAreaFrame.borderLineStyle.reset();
        style(ChartColor::whiteColor(), ChartColor::whiteColor());
    } else {
        background_ = backgroundEnd_ = Qt::transparent;
        plotAreaFrame.fill = plotAreaFrame.fillEnd = Qt::transparent;
    }
}

void ChartXYGraph::addPlot(std::shared_ptr<ChartBarPlot> plot, ChartXYPlotSpace* space)
{
    if (!plot)
        return;
    plot->setPlotSpace(space ? space : &space_);
    plot->reloadData();
    plots_.push_back(std::move(plot));
}

void ChartXYGraph::reloadData()
{
    for (auto& p : plots_)
        p->reloadData();
}

QRectF ChartXYGraph::plotAreaFrameRect(const QRectF& bounds) const
{
    const QRectF r = bounds.adjusted(paddings.left, paddings.top, -paddings.right, -paddings.bottom);
    return r.isValid() ? r : QRectF(r.topLeft(), QSizeF(0, 0));
}

QRectF ChartXYGraph::plotAreaRect(const QRectF& bounds) const
{
    const ChartPaddings& pad = plotAreaFrame.paddings;
    const QRectF r = plotAreaFrameRect(bounds).adjusted(pad.left, pad.top, -pad.right, -pad.bottom);
    return r.isValid() ? r : QRectF(r.topLeft(), QSizeF(0, 0));
}

QRectF ChartXYGraph::titleRect(const QRectF& bounds) const
{
    const QFontMetricsF fm(UIFont::fontWithName(titleTextStyle.fontName, titleTextStyle.fontSize));
    const QSizeF size(fm.horizontalAdvance(title) + 2, fm.height());
    const QRectF f = plotAreaFrameRect(bounds);
    // The title's box is aligned to the anchor, then displaced (positive y up).
    QPointF at;
    switch (titlePlotAreaFrameAnchor) {
    case ChartRectAnchorBottomLeft: at = QPointF(f.left(), f.bottom() - size.height()); break;
    case ChartRectAnchorBottom: at = QPointF(f.center().x() - size.width() / 2, f.bottom() - size.height()); break;
    case ChartRectAnchorBottomRight: at = QPointF(f.right() - size.width(), f.bottom() - size.height()); break;
    case ChartRectAnchorLeft: at = QPointF(f.left(), f.center().y() - size.height() / 2); break;
    case ChartRectAnchorRight: at = QPointF(f.right() - size.width(), f.center().y() - size.height() / 2); break;
    case ChartRectAnchorTopLeft: at = f.topLeft(); break;
    case ChartRectAnchorTopRight: at = QPointF(f.right() - size.width(), f.top()); break;
    case ChartRectAnchorCenter: at = f.center() - QPointF(size.width() / 2, size.height() / 2); break;
    default: at = QPointF(f.center().x() - size.width() / 2, f.top()); break;
    }
    return QRectF(at + QPointF(titleDisplacement.x(), -titleDisplacement.y()), size);
}

void ChartXYGraph::draw(QPainter& p, const QRectF& bounds)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (background_.alpha() > 0) {
        QLinearGradient g(bounds.topLeft(), bounds.bottomLeft());
        g.setColorAt(0, background_);
        g.setColorAt(1, backgroundEnd_);
        p.fillRect(bounds, g);
    }
    const QRectF frame = plotAreaFrameRect(bounds);
    const QRectF area = plotAreaRect(bounds);
    QPainterPath framePath;
    framePath.addRoundedRect(frame, plotAreaFrame.cornerRadius, plotAreaFrame.cornerRadius);
    if (plotAreaFrame.fill.alpha() > 0) {
        QLinearGradient g(frame.topLeft(), frame.bottomLeft());
        g.setColorAt(0, plotAreaFrame.fill);
        g.setColorAt(1, plotAreaFrame.fillEnd.alpha() > 0 ? plotAreaFrame.fillEnd : plotAreaFrame.fill);
        p.fillPath(framePath, g);
    }
    if (plotAreaFrame.masksToBorder)
        p.setClipPath(framePath);
    if (axisSet_) {
        axisSet_->yAxis.drawGrid(p, space_, area);
        axisSet_->xAxis.drawGrid(p, space_, area);
    }
    for (auto& plot : plots_)
        if (plot->plotSpace())
            plot->draw(p, area);
    if (axisSet_) {
        axisSet_->xAxis.draw(p, space_, area);
        axisSet_->yAxis.draw(p, space_, area);
    }
    p.setClipping(false);
    if (plotAreaFrame.borderLineStyle) {
        p.setPen(QPen(plotAreaFrame.borderLineStyle->color, plotAreaFrame.borderLineStyle->lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(framePath);
    }
    if (!title.isEmpty()) {
        p.setFont(UIFont::fontWithName(titleTextStyle.fontName, titleTextStyle.fontSize));
        p.setPen(titleTextStyle.color);
        p.drawText(titleRect(bounds), Qt::AlignCenter, title);
    }
    p.restore();
}

} // namespace quovan
