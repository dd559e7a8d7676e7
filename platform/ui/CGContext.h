#pragma once
// The graphics context that drawRect() draws into: a thin wrapper over
// QPainter with the platform's drawing calls.
#include "platform/ui/UIColor.h"
#include "platform/ui/UIKitTypes.h"
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace quovan {

class CGContext {
public:
    explicit CGContext(QPainter& painter);

    void saveGState();
    void restoreGState();

    void setFillColor(const QColor& c) { state_.fill = c; }
    void setStrokeColor(const QColor& c) { state_.stroke = c; }
    void setLineWidth(CGFloat w) { state_.lineWidth = w; }
    void setAlpha(CGFloat a);
    // A shadow for what is filled or stroked next (until restored).
    void setShadow(CGSize offset, CGFloat blur, const QColor& color);
    void clearShadow() { state_.shadow = false; }

    void fillRect(const CGRect& r);
    void fillEllipseInRect(const CGRect& r);
    void strokeRect(const CGRect& r);
    void strokeEllipseInRect(const CGRect& r);

    // Path building; fill/stroke/clip consume the current path.
    void beginPath() { path_ = QPainterPath(); }
    void moveToPoint(CGFloat x, CGFloat y) { path_.moveTo(x, y); }
    void addLineToPoint(CGFloat x, CGFloat y) { path_.lineTo(x, y); }
    void addCurveToPoint(CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y)
    {
        path_.cubicTo(cp1x, cp1y, cp2x, cp2y, x, y);
    }
    void addRect(const CGRect& r) { path_.addRect(r); }
    void addEllipseInRect(const CGRect& r) { path_.addEllipse(r); }
    void addPath(const QPainterPath& p) { path_.addPath(p); }
    void closePath() { path_.closeSubpath(); }
    QPainterPath currentPath() const { return path_; }
    void fillPath();
    void strokePath();
    void clip(); // intersects the clip with the current path

    // A linear gradient between two points through colour stops (location 0...1).
    void drawLinearGradient(const std::vector<std::pair<CGFloat, QColor>>& stops, CGPoint start, CGPoint end);

    // Everything drawn between begin and end is composited at once (so a
    // shadow falls once for the group, and the alpha applies to the group).
    void beginTransparencyLayer();
    void endTransparencyLayer();

    QPainter& painter() { return *painter_; }

private:
    struct State {
        QColor fill = Qt::black;
        QColor stroke = Qt::black;
        CGFloat lineWidth = 1;
        CGFloat alpha = 1;
        bool shadow = false;
        CGSize shadowOffset;
        CGFloat shadowBlur = 0;
        QColor shadowColor;
    };
    void paintShadow(const QPainterPath& p, bool stroke);

    QPainter* painter_;
    State state_;
    std::vector<State> saved_;
    QPainterPath path_;
    struct Layer {
        QImage image;
        QPainter* outer;
        std::unique_ptr<QPainter> inner;
        State state;
    };
    std::vector<std::unique_ptr<Layer>> layers_;
};

// The context of the drawRect() that is running, or nullptr.
CGContext* UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContext* context);
void UIGraphicsPopContext();

} // namespace quovan
