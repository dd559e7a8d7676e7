#include "platform/ui/CGContext.h"
#include <QImage>
#include <QLinearGradient>
#include <cmath>

namespace quovan {
namespace {
std::vector<CGContext*> contextStack;
}

CGContext* UIGraphicsGetCurrentContext() { return contextStack.empty() ? nullptr : contextStack.back(); }
void UIGraphicsPushContext(CGContext* context) { contextStack.push_back(context); }
void UIGraphicsPopContext()
{
    if (!contextStack.empty())
        contextStack.pop_back();
}

CGContext::CGContext(QPainter& painter) : painter_(&painter)
{
    painter_->setRenderHint(QPainter::Antialiasing, true);
}

void CGContext::saveGState()
{
    saved_.push_back(state_);
    painter_->save();
}

void CGContext::restoreGState()
{
    if (saved_.empty())
        return;
    state_ = saved_.back();
    saved_.pop_back();
    painter_->restore();
}

void CGContext::setAlpha(CGFloat a)
{
    state_.alpha = std::clamp(a, 0.0, 1.0);
    painter_->setOpacity(state_.alpha);
}

void CGContext::setShadow(CGSize offset, CGFloat blur, const QColor& color)
{
    state_.shadow = color.alpha() > 0;
    state_.shadowOffset = offset;
    state_.shadowBlur = std::max(0.0, blur);
    state_.shadowColor = color;
}

void CGContext::paintShadow(const QPainterPath& p, bool stroke)
{
    if (!state_.shadow)
        return;
    // A soft shadow approximated by a few widening translucent passes.
    const int passes = std::max(1, int(std::ceil(state_.shadowBlur / 2)));
    QColor c = state_.shadowColor;
    c.setAlphaF(c.alphaF() / passes);
    painter_->save();
    painter_->translate(state_.shadowOffset.width(), state_.shadowOffset.height());
    for (int i = 0; i < passes; ++i) {
        const double grow = state_.shadowBlur * (i + 1) / passes;
        painter_->setPen(QPen(c, (stroke ? state_.lineWidth : 0) + grow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter_->setBrush(stroke ? Qt::NoBrush : QBrush(c));
        painter_->drawPath(p);
    }
    painter_->restore();
}

void CGContext::fillRect(const CGRect& r)
{
    QPainterPath p;
    p.addRect(r);
    paintShadow(p, false);
    painter_->fillRect(r, state_.fill);
}

void CGContext::fillEllipseInRect(const CGRect& r)
{
    QPainterPath p;
    p.addEllipse(r);
    paintShadow(p, false);
    painter_->fillPath(p, state_.fill);
}

void CGContext::strokeRect(const CGRect& r)
{
    QPainterPath p;
    p.addRect(r);
    path_.swap(p);
    strokePath();
}

void CGContext::strokeEllipseInRect(const CGRect& r)
{
    QPainterPath p;
    p.addEllipse(r);
    path_.swap(p);
    strokePath();
}

void CGContext::fillPath()
{
    paintShadow(path_, false);
    painter_->fillPath(path_, state_.fill);
    path_ = QPainterPath();
}

void CGContext::strokePath()
{
    paintShadow(path_, true);
    painter_->strokePath(path_, QPen(state_.stroke, state_.lineWidth));
    path_ = QPainterPath();
}

void CGContext::clip()
{
    painter_->setClipPath(path_, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    path_ = QPainterPath();
}

void CGContext::drawLinearGradient(const std::vector<std::pair<CGFloat, QColor>>& stops, CGPoint start, CGPoint end)
{
    QLinearGradient g(start, end);
    for (const auto& [at, color] : stops)
        g.setColorAt(std::clamp(at, 0.0, 1.0), color);
    // Fills the clip (or the whole device when nothing clips), as the platform does.
    const QRectF area = painter_->hasClipping() ? painter_->clipBoundingRect()
                                                 : QRectF(painter_->window());
    painter_->fillRect(area, QBrush(g));
}

void CGContext::beginTransparencyLayer()
{
    auto layer = std::make_unique<Layer>();
    const QSize size = painter_->device() ? QSize(painter_->device()->width(), painter_->device()->height()) : QSize(1, 1);
    layer->image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer->image.fill(Qt::transparent);
    layer->outer = painter_;
    layer->inner = std::make_unique<QPainter>(&layer->image);
    layer->inner->setRenderHint(QPainter::Antialiasing, true);
    layer->inner->setTransform(painter_->transform());
    layer->state = state_;
    painter_ = layer->inner.get();
    state_.shadow = false;
    state_.alpha = 1;
    layers_.push_back(std::move(layer));
}

void CGContext::endTransparencyLayer()
{
    if (layers_.empty())
        return;
    auto layer = std::move(layers_.back());
    layers_.pop_back();
    layer->inner->end();
    painter_ = layer->outer;
    state_ = layer->state;
    painter_->save();
    painter_->resetTransform();
    if (state_.shadow) {
        QImage shadow = layer->image;
        QPainter sp(&shadow);
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(shadow.rect(), state_.shadowColor);
        sp.end();
        painter_->drawImage(QPointF(state_.shadowOffset.width(), state_.shadowOffset.height()), shadow);
    }
    painter_->drawImage(QPointF(0, 0), layer->image);
    painter_->restore();
}

} // namespace quovan
