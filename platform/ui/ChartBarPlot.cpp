#include "platform/ui/ChartBarPlot.h"
#include <QLinearGradient>
#include <cmath>

namespace quovan {

std::shared_ptr<ChartBarPlot> ChartBarPlot::tubularBarPlotWithColor(const QColor& color, bool)
{
    auto plot = std::make_shared<ChartBarPlot>();
    plot->fill_ = color;
    plot->tubular_ = true;
    return plot;
}

const std::vector<ChartBarPlot::Bar>& ChartBarPlot::bars()
{
    if (!dirty_)
        return bars_;
    dirty_ = false;
    bars_.clear();
    if (!dataSource_)
        return bars_;
    const unsigned n = dataSource_->numberOfRecordsForPlot(this);
    bars_.reserve(std::min(n, 100000u));
    for (unsigned i = 0; i < n && i < 100000u; ++i) {
        const auto loc = dataSource_->numberForPlot(this, ChartBarPlotFieldBarLocation, i);
        const auto tip = dataSource_->numberForPlot(this, ChartBarPlotFieldBarTip, i);
        if (!tip || !std::isfinite(*tip))
            continue; // a record without a tip draws no bar
        Bar b;
        b.location = loc && std::isfinite(*loc) ? *loc : double(i);
        b.tip = *tip;
        b.base = baseValue_;
        if (basesVary_)
            if (const auto base = dataSource_->numberForPlot(this, ChartBarPlotFieldBarBase, i); base && std::isfinite(*base))
                b.base = *base;
        bars_.push_back(b);
    }
    return bars_;
}

std::vector<QRectF> ChartBarPlot::barRects(const QRectF& area)
{
    std::vector<QRectF> rects;
    if (!space_ || !space_->isDrawable())
        return rects;
    for (const Bar& b : bars()) {
        const double centre = b.location + barOffset_;
        const auto x0 = space_->viewX(centre - barWidth_ / 2, area);
        const auto x1 = space_->viewX(centre + barWidth_ / 2, area);
        const auto y0 = space_->viewY(b.base, area);
        const auto y1 = space_->viewY(b.tip, area);
        rects.push_back(QRectF(QPointF(*x0, *y1), QPointF(*x1, *y0)).normalized());
    }
    return rects;
}

void ChartBarPlot::draw(QPainter& p, const QRectF& area)
{
    const auto rects = barRects(area);
    if (rects.empty())
        return;
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRectF& r : rects) {
        if (tubular_) {
            QLinearGradient g(r.topLeft(), r.topRight());
            g.setColorAt(0, fill_.darker(140));
            g.setColorAt(0.35, fill_.lighter(130));
            g.setColorAt(1, fill_.darker(170));
            p.fillRect(r, g);
        } else {
            p.fillRect(r, fill_);
        }
        if (hasLine_ && line_.lineWidth > 0) {
            p.setPen(QPen(line_.color, line_.lineWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    }
    p.restore();
}

} // namespace quovan
