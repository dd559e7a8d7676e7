#include "platform/ui/ChartXYPlotSpace.h"

namespace quovan {

std::optional<double> ChartXYPlotSpace::viewX(double x, const QRectF& area) const
{
    if (!x_.isDrawable())
        return std::nullopt;
    return area.left() + (x - x_.location) / x_.length * area.width();
}

std::optional<double> ChartXYPlotSpace::viewY(double y, const QRectF& area) const
{
    if (!y_.isDrawable())
        return std::nullopt;
    return area.bottom() - (y - y_.location) / y_.length * area.height();
}

std::optional<QPointF> ChartXYPlotSpace::plotAreaViewPointForPlotPoint(double x, double y, const QRectF& area) const
{
    const auto vx = viewX(x, area);
    const auto vy = viewY(y, area);
    if (!vx || !vy)
        return std::nullopt;
    return QPointF(*vx, *vy);
}

} // namespace quovan
