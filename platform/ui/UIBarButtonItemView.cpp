#include "platform/ui/UIBarButtonItemView.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIFocusMark.h"
#include "platform/ui/UIFont.h"
#include <QFontMetricsF>
#include <QKeyEvent>

namespace quovan {

UIBarButtonItemView::UIBarButtonItemView(UIBarButtonItemPtr item, std::function<void()> onTap)
    : item_(std::move(item)), onTap_(std::move(onTap)), tint_(UIColor::tintColor())
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it (a custom view takes the keyboard itself); a click does
    // not take the keyboard from a field.
    setFocusPolicy(item_->isSpace() || item_->customView() ? Qt::NoFocus : Qt::TabFocus);
    connect(item_.get(), &UIBarButtonItem::changed, this, [this]() { update(); });
    addTapGestureRecognizer([this](CGPoint) { press(); });
}

void UIBarButtonItemView::press()
{
    if (!item_->isEnabled())
        return;
    if (onTap_) {
        onTap_();
        return;
    }
    item_->trigger(nearestViewController());
}

void UIBarButtonItemView::keyPressEvent(QKeyEvent* event)
{
    if (!handlePressKey(event, [this] { press(); }))
        UIView::keyPressEvent(event);
}

void UIBarButtonItemView::focusInEvent(QFocusEvent* event)
{
    UIView::focusInEvent(event);
    update();
}

void UIBarButtonItemView::focusOutEvent(QFocusEvent* event)
{
    UIView::focusOutEvent(event);
    update();
}

QString UIBarButtonItemView::text() const
{
    const QString t = item_->displayTitle();
    return back_ ? QStringLiteral("\u2039 ") + t : t;
}

CGSize UIBarButtonItemView::sizeThatFits(const CGSize&) const
{
    if (item_->width() > 0)
        return CGSize(item_->width(), 44);
    if (!item_->image().isNull())
        return CGSize(item_->image().size().width() + 16, 44);
    QFont f = item_->style() == UIBarButtonItemStyleDone ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17);
    if (back_)
        f = UIFont::systemFontOfSize(17);
    return CGSize(QFontMetricsF(f).horizontalAdvance(text()) + 16, 44);
}

void UIBarButtonItemView::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    if (hasFocus())
        drawFocusMark(p, rect.adjusted(0, 4, 0, -4));
    QColor c = tint_;
    if (!item_->isEnabled())
        c.setAlphaF(0.35f);
    if (!item_->image().isNull()) {
        const CGSize s = item_->image().size();
        const QRectF target(rect.center().x() - s.width() / 2, rect.center().y() - s.height() / 2, s.width(), s.height());
        if (!item_->isEnabled())
            p.setOpacity(0.35); // a disabled picture must look so
        p.drawImage(target, item_->image().qimage());
        p.setOpacity(1);
        return;
    }
    p.setPen(c);
    p.setFont(item_->style() == UIBarButtonItemStyleDone && !back_ ? UIFont::boldSystemFontOfSize(17)
                                                                    : UIFont::systemFontOfSize(17));
    p.drawText(rect, Qt::AlignCenter, text());
}

} // namespace quovan
