#pragma once
// How a view is painted while it fades or is scaled: its picture (with its
// subviews) drawn at an opacity and through a transform about an anchor
// point given in unit coordinates of its bounds. Widgets themselves do not
// scale, so only the painting changes.
#include <QGraphicsEffect>
#include <QTransform>

namespace quovan {

class UIViewPaintEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit UIViewPaintEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    void setTransform(const QTransform& transform, const QPointF& anchor);
    QTransform transform() const { return transform_; }
    // The transform in the view's own coordinates (about the anchor).
    QTransform paintTransform(const QRectF& bounds) const;

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    double opacity_ = 1;
    QTransform transform_;
    QPointF anchor_{0.5, 0.5};
};

} // namespace quovan
