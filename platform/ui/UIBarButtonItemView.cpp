#include "platform/ui/UIBarButtonItemView.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIFont.h"
#include <QFontMetricsF>

namespace quovan {

UIBarButtonItemView::UIBarButtonItemView(UIBarButtonItemPtr item, std::function<void()> onTap)
    : item_(std::move(item)), onTap_(std::move(onTap)), tint_(UIColor::tintColor())
{
    setCursor(Qt::PointingHandCursor);
    connect(item_.get(), &UIBarButtonItem::changed, this, [this]() { update(); });
    addTapGestureRecognizer([this](CGPoint) {
        if (!item_->isEnabled())
            return;
        if (onTap_) {
            onTap_();
            return;
        }
        item_->trigger(nearestViewController());
    });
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
