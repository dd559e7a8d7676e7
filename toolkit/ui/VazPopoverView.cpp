#include "toolkit/ui/VazPopoverView.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include <QFontMetricsF>
#include <cmath>

namespace quovan {
namespace {

const QString fontName = QStringLiteral("HelveticaNeue");

CGSize oneLineSize(const QString& text, double points)
{
    if (text.isEmpty())
        return CGSize(0, 0);
    const QFontMetricsF m(UIFont::fontWithName(fontName, points));
    return CGSize(std::ceil(m.horizontalAdvance(text)), std::ceil(m.height()));
}

} // namespace

QColor VazPopoverView::itemColor() { return QColor::fromRgbF(0.329f, 0.341f, 0.353f, 1.0f); }

VazPopoverView::VazPopoverView(const CGRect& frame)
{
    setFrame(frame);
    setBackgroundColor(Qt::transparent);
    addTapGestureRecognizer([this](CGPoint at) { tapped(at); });
}

VazPopoverView::~VazPopoverView() = default;

// Class forms: make, show, then set the delegate.
#define QUOVAN_POPOVER_FORM(...)                                                                                    \
    auto* popover = new VazPopoverView(CGRectZero);                                                                 \
    popover->showAtPoint(point, view, __VA_ARGS__);                                                                 \
    popover->setDelegate(std::move(delegate));                                                                      \
    return popover;

VazPopoverView* VazPopoverView::showPopoverAtPoint(CGPoint point, UIView* view, const QString& text, Delegate delegate)
{
    QUOVAN_POPOVER_FORM(text)
}
VazPopoverView* VazPopoverView::showPopoverAtPoint(CGPoint point, UIView* view, const QString& title, const QString& text,
                                                   Delegate delegate)
{
    QUOVAN_POPOVER_FORM(title, text)
}
VazPopoverView* VazPopoverView::showPopoverAtPoint(CGPoint point, UIView* view, const std::vector<UIView*>& views,
                                                   Delegate delegate)
{
    QUOVAN_POPOVER_FORM(views)
}
VazPopoverView* VazPopoverView::showPopoverAtPoint(CGPoint point, UIView* view, const QString& title,
                                                   const std::vector<UIView*>& views, Delegate delegate)
{
    QUOVAN_POPOVER_FORM(title, views)
}
VazPopoverView* VazPopoverView::showPopoverAtPoint(CGPoint point, UIView* view, const QStringList& strings, Delegate delegate)
{
    QUOVAN_POPOVER_FORM(strings)
}
VazPopoverView* VazPopoverView::showPopoverAtPoint(CGPoint point, UIView* view, const QString& title,
                                                   const QStringList& strings, Delegate delegate)
{
    QUOVAN_POPOVER_FORM(title, strings)
}
VazPopoverView* VazPopoverView::showPopoverAtPoint(CGPoint point, UIView* view, const QString& title, UIView* content,
                                                   Delegate delegate)
{
    QUOVAN_POPOVER_FORM(title, content)
}
VazPopoverView* VazPopoverView::showPopoverAtPoint(CGPoint point, UIView* view, UIView* content, Delegate delegate)
{
    QUOVAN_POPOVER_FORM(content)
}
#undef QUOVAN_POPOVER_FORM

UIView* VazPopoverView::textLabel(const QString& text) const
{
    auto* label = new UILabel;
    label->setFont(UIFont::fontWithName(fontName, 20));
    label->setNumberOfLines(0);
    label->setText(text);
    const double width = UIScreen::mainScreen()->bounds().width() - 20;
    CGSize size = text.isEmpty() ? CGSize(0, 0) : label->sizeThatFits(CGSize(width, 1000));
    size = CGSize(std::min(std::ceil(size.width()), width), std::min(std::ceil(size.height()), 1000.0));
    label->setFrame(CGRect(QPointF(0, 0), size));
    label->setBackgroundColor(Qt::transparent);
    label->setUserInteractionEnabled(false);
    label->setTextAlignment(NSTextAlignmentNatural);
    label->setTextColor(itemColor());
    return label;
}

std::vector<UIView*> VazPopoverView::stringLabels(const QStringList& strings) const
{
    std::vector<UIView*> labels;
    for (const QString& s : strings) {
        auto* label = new UILabel(CGRect(QPointF(0, 0), oneLineSize(s, 20)));
        label->setFont(UIFont::fontWithName(fontName, 20));
        label->setText(s);
        label->setBackgroundColor(Qt::transparent);
        label->setTextAlignment(NSTextAlignmentNatural);
        label->setTextColor(itemColor());
        label->layer()->setCornerRadius(4);
        labels.push_back(label);
    }
    return labels;
}

void VazPopoverView::showAtPoint(CGPoint point, UIView* view, const QString& text)
{
    showAtPoint(point, view, std::vector<UIView*>{textLabel(text)});
}

void VazPopoverView::showAtPoint(CGPoint point, UIView* view, const QString& title, const QString& text)
{
    showAtPoint(point, view, title, std::vector<UIView*>{textLabel(text)});
}

void VazPopoverView::showAtPoint(CGPoint point, UIView* view, const QStringList& strings)
{
    showAtPoint(point, view, stringLabels(strings));
}

void VazPopoverView::showAtPoint(CGPoint point, UIView* view, const QString& title, const QStringList& strings)
{
    showAtPoint(point, view, title, stringLabels(strings));
}

void VazPopoverView::showAtPoint(CGPoint point, UIView* view, const QString& title, UIView* content)
{
    std::vector<UIView*> views;
    if (content)
        views.push_back(content);
    showAtPoint(point, view, title, views);
}

void VazPopoverView::showAtPoint(CGPoint point, UIView* view, const std::vector<UIView*>& views)
{
    showAtPoint(point, view, stackViews(views, nullptr));
}

void VazPopoverView::showAtPoint(CGPoint point, UIView* view, const QString& title, const std::vector<UIView*>& views)
{
    showAtPoint(point, view, stackViews(views, &title));
}

UIView* VazPopoverView::stackViews(const std::vector<UIView*>& given, const QString* title)
{
    std::vector<UIView*> views;
    for (UIView* v : given)
        if (v)
            views.push_back(v);
    auto* container = new UIView(CGRectZero);
    UILabel* titleLabel = nullptr;
    CGSize t(0, 0);
    double y = 0, width = 0;
    if (title) {
        t = oneLineSize(*title, 22);
        titleLabel = new UILabel(CGRect(QPointF(0, 0), t));
        titleLabel->setBackgroundColor(Qt::transparent);
        titleLabel->setFont(UIFont::fontWithName(fontName, 22));
        titleLabel->setTextAlignment(NSTextAlignmentNatural);
        titleLabel->setTextColor(itemColor());
        titleLabel->setText(*title);
        y = t.height() > 0 ? t.height() + 4 : 2;
        width = t.width();
    }
    for (size_t i = 0; i < views.size(); ++i) {
        UIView* v = views[i];
        const CGSize s = v->frame().size();
        v->setFrame(CGRect(0, y, s.width(), s.height()));
        y += s.height() + (i + 1 < views.size() ? 2 : 0);
        width = std::max(width, s.width());
        container->addSubview(v);
    }
    dividerRects_.clear();
    container->setFrame(CGRect(0, 0, width, y));
    for (size_t i = 0; i < views.size(); ++i) {
        UIView* v = views[i];
        const CGRect f = v->frame();
        if (v->autoresizingMask() == UIViewAutoresizingFlexibleWidth)
            v->setFrame(CGRect(f.x(), f.y(), width, f.height()));
        else
            v->setFrame(CGRect(std::floor(width * 0.5 - f.width() * 0.5), f.y(), f.width(), f.height()));
        if (i + 1 < views.size()) {
            const CGRect n = v->frame();
            dividerRects_.push_back(CGRect(n.x(), std::floor(n.y() + n.height() + 1), n.width(), 0.5));
        }
    }
    if (titleLabel) {
        titleLabel->setFrame(CGRect(std::floor(width * 0.5 - t.width() * 0.5), 0, t.width(), t.height()));
        if (t.height() > 0)
            titleView_ = titleLabel;
        container->addSubview(titleLabel);
    }
    subviewsArray_ = views;
    return container;
}

void VazPopoverView::showAtPoint(CGPoint point, UIView* view, UIView* content)
{
    if (!content)
        content = new UIView(CGRectZero);
    contentView_ = content;
    parentView_ = view;
    // Without a window there is nothing to cover: nothing is shown (a later
    // dismiss still reports once).
    if (!attachToCoveredView()) {
        content->setParent(this);
        content->hide();
        return;
    }
    addSubview(content);
    place(point, view);
    rememberShownPoint(point, view);
    takeKeyboard();
    setUserInteractionEnabled(true);

    setAlpha(0);
    setTransform(CGAffineTransformMakeScale(0.1, 0.1));
    QPointer<VazPopoverView> self(this);
    UIView::animateWithDuration(showDuration, 0, 0, [self] {
        if (!self)
            return;
        self->setAlpha(1);
        self->setTransform(CGAffineTransformMakeScale(1.05, 1.05));
    }, [self](bool) {
        if (!self || self->dismissing_)
            return;
        UIView::animateWithDuration(settleDuration, 0, 0, [self] {
            if (self && !self->dismissing_)
                self->setTransform(QTransform());
        }, {});
    });
}

void VazPopoverView::place(CGPoint point, UIView* view)
{
    UIView* top = topView();
    const CGPoint tip = top && view ? view->convertPointToView(point, top) : CGPoint(0, 0);
    const CGRect b = top ? top->bounds() : CGRectZero;
    double ax = tip.x();
    const double ay = tip.y();
    if (ax + 10 > b.width() - 13)
        ax = b.width() - 23;
    else if (ax - 10 < 13)
        ax = 23;
    const CGSize c = contentView_ ? contentView_->frame().size() : CGSize(0, 0);
    const double bw = c.width() + 4, bh = c.height() + 4;
    double bx = std::floor(ax - bw * 0.5);
    if (bx < b.left() + 5)
        bx = b.left() + 5;
    else if (bx + bw > b.right() - 5)
        bx = b.right() - 5 - bw;
    double by;
    if (ay - c.height() - 10 - 50 < b.top()) {
        above_ = false;
        by = ay + 10;
    } else {
        above_ = true;
        by = ay - 10 - bh;
    }
    boxFrame_ = CGRect(bx, by, bw, bh);
    arrowPoint_ = CGPoint(ax, ay);
    if (contentView_)
        contentView_->setFrame(CGRect(bx + 2, by + 2, c.width(), c.height()));
    // A top view of no width or height scales about its middle.
    layer()->setAnchorPoint(b.width() > 0 && b.height() > 0 ? QPointF(ax / b.width(), ay / b.height()) : QPointF(0.5, 0.5));
    setFrame(b);
    setNeedsDisplay();
}

void VazPopoverView::layoutAtPoint(CGPoint point, UIView* view)
{
    if (!isAttached())
        return;
    setAlpha(0);
    place(point, view);
    setUserInteractionEnabled(true);
    QPointer<VazPopoverView> self(this);
    UIView::animateWithDuration(showDuration, 0, 0, [self] {
        if (self)
            self->setAlpha(1);
    }, {});
}

void VazPopoverView::animateRotationToNewPoint(CGPoint point, UIView* view, double) { layoutAtPoint(point, view); }

void VazPopoverView::coveredViewDidResize(const CGSize&)
{
    // Like a rotation: the tip keeps its place relative to the view it points into.
    if (dismissing_ || !parentView_)
        return;
    place(shownPointNow(parentView_), parentView_);
}

void VazPopoverView::tapped(CGPoint at)
{
    if (dismissing_ || !contentView_)
        return;
    const CGPoint q = at - contentView_->frame().topLeft();
    for (size_t i = 0; i < subviewsArray_.size(); ++i) {
        UIView* item = subviewsArray_[i];
        if (!item || !item->frame().contains(q))
            continue;
        if (auto* label = qobject_cast<UILabel*>(item)) {
            label->setBackgroundColor(itemColor());
            label->setTextColor(Qt::white);
        }
        if (auto d = delegate_)
            d->popoverViewDidSelectItemAtIndex(this, int(i));
        return;
    }
    if (!contentView_->bounds().contains(q))
        dismiss();
}

void VazPopoverView::dismiss()
{
    // Once: a second call (or Escape during the shrink) changes nothing.
    if (dismissing_)
        return;
    dismissing_ = true;
    beginClosing();
    QPointer<VazPopoverView> self(this);
    if (!isAttached()) {
        UIView::runAfterAnimation(dismissDuration, [self](bool) {
            if (self)
                self->finishDismissal();
        });
        return;
    }
    UIView::animateWithDuration(dismissDuration, 0, 0, [self] {
        if (!self)
            return;
        self->setAlpha(0.1);
        self->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
    }, [self](bool) {
        if (self)
            self->finishDismissal();
    });
}

void VazPopoverView::finishDismissal()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    // A screen's view goes back to its screen, not with the popover.
    if (contentView_ && contentView_->owningViewController())
        contentView_->removeFromSuperview();
    detachFromCoveredView();
    Delegate d = delegate_;
    if (d)
        d->popoverViewDidDismiss(this);
    deleteLater();
}

void VazPopoverView::fadeItems(double duration)
{
    if (subviewsArray_.empty())
        return;
    std::vector<QPointer<UIView>> items(subviewsArray_.begin(), subviewsArray_.end());
    UIView::animateWithDuration(duration, [items] {
        for (const auto& v : items)
            if (v)
                v->setAlpha(0);
    });
    if (showDividerRects_) {
        showDividerRects_ = false;
        setNeedsDisplay();
    }
}

void VazPopoverView::showActivityIndicatorWithMessage(const QString& message)
{
    if (auto* label = qobject_cast<UILabel*>(titleView_.data()))
        label->setText(message);
    fadeItems(0.2);
    if (activityIndicator_) {
        activityIndicator_->removeFromSuperview();
        activityIndicator_->deleteLater();
    }
    if (!contentView_)
        return;
    const CGRect b = contentView_->bounds();
    auto* indicator = new UIActivityIndicatorView(UIActivityIndicatorViewStyleGray);
    indicator->setFrame(CGRect(b.center().x() - 10, b.center().y() + 10, 20, 20));
    contentView_->addSubview(indicator);
    indicator->startAnimating();
    activityIndicator_ = indicator;
}

void VazPopoverView::hideActivityIndicatorWithMessage(const QString& message)
{
    if (auto* label = qobject_cast<UILabel*>(titleView_.data()))
        label->setText(message);
    if (!activityIndicator_)
        return;
    QPointer<UIActivityIndicatorView> indicator = activityIndicator_;
    indicator->stopAnimating();
    QPointer<VazPopoverView> self(this);
    UIView::animateWithDuration(0.1, [indicator] {
        if (indicator)
            indicator->setAlpha(0);
    }, [self, indicator](bool) {
        if (indicator) {
            indicator->removeFromSuperview();
            indicator->deleteLater();
        }
        if (self && self->activityIndicator_ == indicator)
            self->activityIndicator_ = nullptr;
    });
}

void VazPopoverView::showImage(const UIImage& image, const QString& message)
{
    if (!contentView_)
        return;
    const CGRect b = contentView_->bounds();
    const CGSize s = image.size();
    const double d = titleView_ ? 20 : 0;
    decorate(image, CGRect(std::floor(b.center().x() - s.width() * 0.5), std::floor(b.center().y() - s.height() * 0.5 + d), s.width(), s.height()),
             message, 0.2);
}

void VazPopoverView::decorate(const UIImage& image, const CGRect& frame, const QString& message, double seconds)
{
    auto* imageView = new UIImageView(image);
    imageView->setFrame(frame);
    imageView->setAlpha(0);
    imageView->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
    contentView_->addSubview(imageView);
    fadeItems(seconds);
    if (!message.isNull())
        if (auto* label = qobject_cast<UILabel*>(titleView_.data()))
            label->setText(message);
    QPointer<UIImageView> v(imageView);
    UIView::animateWithDuration(seconds, seconds, 2, [v] {
        if (!v)
            return;
        v->setAlpha(1);
        v->setTransform(QTransform());
    }, {});
}

void VazPopoverView::showStatusIcon(const QString& name)
{
    if (!contentView_)
        return;
    // A 40 x 40 frame about the middle, whatever the picture's size.
    const CGRect b = contentView_->bounds();
    const double d = titleView_ ? 20 : 0;
    decorate(UIImage::imageNamed(name), CGRect(b.center().x() - 20, b.center().y() - 20 + d, 40, 40), QString(), 0.1);
}

void VazPopoverView::showError() { showStatusIcon(QStringLiteral("error")); }
void VazPopoverView::showSuccess() { showStatusIcon(QStringLiteral("success")); }

void VazPopoverView::drawRect(const CGRect&)
{
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || boxFrame_.isEmpty())
        return;
    const double x0 = boxFrame_.left(), y0 = boxFrame_.top(), x1 = boxFrame_.right(), y1 = boxFrame_.bottom();
    const double ax = arrowPoint_.x(), ay = arrowPoint_.y();
    // The box's top edge from (x0, y0 + 3) round to (x1, y0 + 3), with the arrow when it points up.
    const auto topEdge = [&](QPainterPath& path) {
        path.cubicTo(x0, y0 + 1, x0 + 1, y0, x0 + 3, y0);
        if (!above_) {
            path.lineTo(ax - 10, y0);
            path.cubicTo(ax - 6, y0, ax, ay, ax, ay);
            path.cubicTo(ax, ay, ax + 6, y0, ax + 10, y0);
        }
        path.lineTo(x1 - 3, y0);
        path.cubicTo(x1 - 1, y0, x1, y0 + 1, x1, y0 + 3);
    };
    QPainterPath outline;
    outline.moveTo(x0, y0 + 3);
    topEdge(outline);
    outline.lineTo(x1, y1 - 3);
    outline.cubicTo(x1, y1 - 1, x1 - 1, y1, x1 - 3, y1);
    if (above_) {
        outline.lineTo(ax + 10, y1);
        outline.cubicTo(ax + 6, y1, ax, ay, ax, ay);
        outline.cubicTo(ax, ay, ax - 6, y1, ax - 10, y1);
    }
    outline.lineTo(x0 + 3, y1);
    outline.cubicTo(x0 + 1, y1, x0, y1 - 1, x0, y1 - 3);
    outline.closeSubpath();

    const double midX = boxFrame_.center().x();
    const double e = above_ ? 0 : 10, f = above_ ? 10 : 0;
    ctx->saveGState();
    ctx->setShadow(CGSize(0, 1), 10, QColor::fromRgbF(0, 0, 0, 0.4f));
    ctx->beginTransparencyLayer();
    ctx->beginPath();
    ctx->addPath(outline);
    ctx->clip();
    ctx->drawLinearGradient({{0, Qt::black}, {1, Qt::black}}, CGPoint(midX, y0 - e), CGPoint(midX, y1 + f));
    ctx->endTransparencyLayer();
    ctx->restoreGState();

    if (titleView_ && titleView_->frame().height() + 4 > 0) {
        const double t = y0 + titleView_->frame().height() + 4;
        QPainterPath band;
        band.moveTo(x0, t);
        band.lineTo(x0, y0 + 3);
        topEdge(band);
        band.lineTo(x1, t);
        band.lineTo(x0, t);
        band.closeSubpath();
        ctx->saveGState();
        ctx->beginTransparencyLayer();
        ctx->beginPath();
        ctx->addPath(band);
        ctx->clip();
        ctx->drawLinearGradient({{0, QColor::fromRgbF(1, 1, 1, 0.95f)}, {1, QColor::fromRgbF(0.93f, 0.93f, 0.93f, 0.95f)}},
                                CGPoint(midX, y0 - e), CGPoint(midX, t));
        ctx->endTransparencyLayer();
        ctx->restoreGState();
        ctx->setFillColor(QColor::fromRgbF(0.741f, 0.741f, 0.741f, 0.5f));
        ctx->fillRect(CGRect(x0, t, x1 - x0, 0.5));
    }
    if (showDividerRects_ && !dividerRects_.empty() && contentView_) {
        QColor grey = itemColor();
        grey.setAlphaF(0.15f);
        ctx->setFillColor(grey);
        const CGPoint o = contentView_->frame().topLeft();
        for (const CGRect& r : dividerRects_)
            ctx->fillRect(r.translated(o));
    }
}

} // namespace quovan
