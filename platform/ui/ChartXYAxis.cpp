#include "platform/ui/ChartXYAxis.h"
#include "platform/ui/UIFont.h"
#include <QFontMetricsF>
#include <cmath>

namespace quovan {
namespace {
QFont fontOf(const ChartTextStyle& s) { return UIFont::fontWithName(s.fontName, s.fontSize); }
} // namespace

double ChartXYAxis::automaticInterval(double length)
{
    if (!(length > 0) || !std::isfinite(length))
        return 0;
    const double raw = length / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    const double nice = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
    return nice * magnitude;
}

QString ChartXYAxis::formatTick(double value, double interval)
{
    int decimals = 0;
    if (interval > 0 && interval < 1)
        decimals = std::min(6, int(std::ceil(-std::log10(interval) - 1e-9)));
    if (std::abs(value) < interval * 1e-6)
        value = 0;
    return QString::number(value, 'f', decimals); // QString::number always uses the C locale
}

std::vector<ChartXYAxis::Tick> ChartXYAxis::majorTicks(const ChartPlotRange& range) const
{
    std::vector<Tick> ticks;
    if (!range.isDrawable())
        return ticks;
    if (labelingPolicy == ChartAxisLabelingPolicyNone || labelingPolicy == ChartAxisLabelingPolicyLocationsProvided) {
        for (double at : majorTickLocations) {
            QString text;
            for (const ChartAxisLabel& l : axisLabels)
                if (l.tickLocation == at)
                    text = l.text;
            ticks.push_back({at, text});
        }
        return ticks;
    }
    const double step = labelingPolicy == ChartAxisLabelingPolicyFixedInterval ? majorIntervalLength : automaticInterval(range.length);
    if (!(step > 0) || range.length / step > 1000)
        return ticks;
    for (double at = std::ceil(range.location / step - 1e-9) * step; at <= range.end() + step * 1e-9; at += step)
        ticks.push_back({at, formatTick(at, step)});
    return ticks;
}

std::vector<double> ChartXYAxis::minorTicks(const ChartPlotRange& range) const
{
    std::vector<double> result;
    const auto majors = majorTicks(range);
    if (majors.size() < 2 || minorTicksPerInterval <= 0)
        return result;
    const double step = (majors[1].location - majors[0].location) / (minorTicksPerInterval + 1);
    if (!(step > 0))
        return result;
    for (double at = majors.front().location - (minorTicksPerInterval + 1) * step; at <= range.end(); at += step)
        if (at >= range.location && std::none_of(majors.begin(), majors.end(), [&](const Tick& t) { return std::abs(t.location - at) < step * 1e-6; }))
            result.push_back(at);
    return result;
}

void ChartXYAxis::drawGrid(QPainter& p, const ChartXYPlotSpace& space, const QRectF& area) const
{
    const bool isX = coordinate_ == Coordinate::X;
    const ChartPlotRange range = isX ? space.xRange() : space.yRange();
    if (!space.isDrawable())
        return;
    auto line = [&](double at, const ChartLineStyle& s) {
        p.setPen(QPen(s.color, s.lineWidth));
        if (isX) {
            const double x = *space.viewX(at, area);
            p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        } else {
            const double y = *space.viewY(at, area);
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    };
    if (minorGridLineStyle)
        for (double at : minorTicks(range))
            line(at, *minorGridLineStyle);
    if (majorGridLineStyle)
        for (const Tick& t : majorTicks(range))
            if (range.contains(t.location))
                line(t.location, *majorGridLineStyle);
}

void ChartXYAxis::draw(QPainter& p, const ChartXYPlotSpace& space, const QRectF& area) const
{
    if (!space.isDrawable())
        return;
    const bool isX = coordinate_ == Coordinate::X;
    const ChartPlotRange range = isX ? space.xRange() : space.yRange();
    // Where the axis line lies across the other coordinate, kept inside the plot area.
    const double across = isX ? std::clamp(*space.viewY(orthogonalCoordinate, area), area.top(), area.bottom())
                              : std::clamp(*space.viewX(orthogonalCoordinate, area), area.left(), area.right());
    if (axisLineStyle) {
        p.setPen(QPen(axisLineStyle->color, axisLineStyle->lineWidth));
        if (isX)
            p.drawLine(QPointF(area.left(), across), QPointF(area.right(), across));
        else
            p.drawLine(QPointF(across, area.top()), QPointF(across, area.bottom()));
    }
    const QFont labelFont = fontOf(labelTextStyle);
    const QFontMetricsF lfm(labelFont);
    double labelExtent = 0;
    for (const Tick& t : majorTicks(range)) {
        const double at = isX ? *space.viewX(t.location, area) : *space.viewY(t.location, area);
        if (majorTickLineStyle && majorTickLength > 0) {
            p.setPen(QPen(majorTickLineStyle->color, majorTickLineStyle->lineWidth));
            if (isX)
                p.drawLine(QPointF(at, across), QPointF(at, across + majorTickLength));
            else
                p.drawLine(QPointF(across - majorTickLength, at), QPointF(across, at));
        }
        if (t.text.isEmpty())
            continue;
        double offset = labelOffset;
        ChartTextStyle style = labelTextStyle;
        for (const ChartAxisLabel& l : axisLabels)
            if (l.tickLocation == t.location) {
                offset = l.offset;
                style = l.textStyle;
            }
        const QFont f = fontOf(style);
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(style.color);
        const double w = fm.horizontalAdvance(t.text);
        if (isX) {
            p.drawText(QRectF(at - w / 2 - 1, across + offset, w + 2, fm.height()), Qt::AlignCenter, t.text);
            labelExtent = std::max(labelExtent, offset + fm.height());
        } else {
            p.drawText(QRectF(across - offset - w - 2, at - fm.height() / 2, w + 2, fm.height()), Qt::AlignRight | Qt::AlignVCenter, t.text);
            labelExtent = std::max(labelExtent, offset + w);
        }
    }
    (void)lfm;
    if (title.isEmpty())
        return;
    const QFont tf = fontOf(titleTextStyle);
    const QFontMetricsF tfm(tf);
    p.setFont(tf);
    p.setPen(titleTextStyle.color);
    const double tw = tfm.horizontalAdvance(title);
    if (isX) {
        const double cx = area.center().x();
        p.drawText(QRectF(cx - tw / 2 - 1, across + titleOffset, tw + 2, tfm.height()), Qt::AlignCenter, title);
    } else {
        p.save();
        p.translate(across - titleOffset - tfm.height() / 2, area.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-tw / 2 - 1, -tfm.height() / 2, tw + 2, tfm.height()), Qt::AlignCenter, title);
        p.restore();
    }
}

} // namespace quovan
