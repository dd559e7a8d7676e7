#include "platform/ui/UIViewPaintEffect.h"
#include <QPainter>

namespace quovan {

void UIViewPaintEffect::setOpacity(double opacity)
{
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    update();
}

void UIViewPaintEffect::setTransform(const QTransform& transform, const QPointF& anchor)
{
    transform_ = transform;
    anchor_ = anchor;
    updateBoundingRect();
    update();
}

QTransform UIViewPaintEffect::paintTransform(const QRectF& bounds) const
{
    const QPointF a(bounds.left() + anchor_.x() * bounds.width(), bounds.top() + anchor_.y() * bounds.height());
    return QTransform::fromTranslate(-a.x(), -a.y()) * transform_ * QTransform::fromTranslate(a.x(), a.y());
}

QRectF UIViewPaintEffect::boundingRectFor(const QRectF& rect) const
{
    return rect.united(paintTransform(rect).mapRect(rect));
}

void UIViewPaintEffect::draw(QPainter* painter)
{
    if (opacity_ <= 0)
        return;
    if (transform_.isIdentity() && opacity_ >= 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setTransform(paintTransform(sourceBoundingRect(Qt::LogicalCoordinates)), true);
    painter->drawPixmap(offset, picture);
    painter->restore();
}

} // namespace quovan
