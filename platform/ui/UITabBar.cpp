#include "platform/ui/UITabBar.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIFocusMark.h"
#include "platform/ui/UIFont.h"
#include <QKeyEvent>

namespace quovan {

UITabBar::UITabBar() : UIView(CGRect(0, 0, 390, height))
{
    setBackgroundColor(UIColor::colorWithRed(0.97, 0.97, 0.97, 1));
    setFocusPolicy(Qt::TabFocus);
    addTapGestureRecognizer([this](CGPoint at) {
        for (int i = 0; i < count(); ++i)
            if (rectForItem(i).contains(at) && onSelect)
                onSelect(i);
    });
}

void UITabBar::setItems(const std::vector<UITabBarItem*>& items, const std::vector<QString>& fallbackTitles)
{
    for (auto& c : connections_)
        disconnect(c);
    connections_.clear();
    items_.assign(items.begin(), items.end());
    fallback_ = fallbackTitles;
    for (UITabBarItem* i : items)
        if (i)
            connections_.push_back(connect(i, &UITabBarItem::changed, this, [this]() { update(); }));
    update();
}

void UITabBar::setSelectedIndex(int index)
{
    selected_ = index;
    update();
}

QString UITabBar::titleAt(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const QString t = items_[size_t(index)] ? items_[size_t(index)]->title() : QString();
    return t.isEmpty() && size_t(index) < fallback_.size() ? fallback_[size_t(index)] : t;
}

UIImage UITabBar::imageAt(int index) const
{
    return index >= 0 && index < count() && items_[size_t(index)] ? items_[size_t(index)]->image() : UIImage();
}

CGRect UITabBar::rectForItem(int index) const
{
    const double w = count() > 0 ? bounds().width() / count() : 0;
    return CGRect(index * w, 0, w, bounds().height());
}

void UITabBar::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.fillRect(QRectF(0, 0, rect.width(), 0.5), UIColor::separatorColor());
    for (int i = 0; i < count(); ++i) {
        const CGRect r = rectForItem(i);
        const QColor c = i == selected_ ? UIColor::tintColor() : UIColor::colorWithWhite(0.55, 1);
        const UIImage img = imageAt(i);
        if (!img.isNull()) {
            const CGSize s = img.size().scaled(QSizeF(30, 30), Qt::KeepAspectRatio);
            const QRectF target(r.center().x() - s.width() / 2, 4, s.width(), s.height());
            // Tinted as the platform does: the image's shape in the tab's colour.
            QImage tinted = img.qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tp(&tinted);
            tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tp.fillRect(tinted.rect(), c);
            tp.end();
            p.drawImage(target, tinted);
        }
        p.setPen(c);
        p.setFont(UIFont::systemFontOfSize(10));
        p.drawText(QRectF(r.x(), r.bottom() - 16, r.width(), 14), Qt::AlignCenter, titleAt(i));
        if (i == selected_ && hasFocus())
            drawFocusMark(p, QRectF(r.x() + 2, 2, r.width() - 4, r.height() - 4));
    }
}

void UITabBar::keyPressEvent(QKeyEvent* event)
{
    const std::optional<int> step = handleSideKey(event);
    if (!step) {
        UIView::keyPressEvent(event);
        return;
    }
    const int to = selected_ + *step;
    if (*step == 0 || to < 0 || to >= count() || !onSelect)
        return;
    onSelect(to);
}

void UITabBar::focusInEvent(QFocusEvent* event)
{
    UIView::focusInEvent(event);
    update();
}

void UITabBar::focusOutEvent(QFocusEvent* event)
{
    UIView::focusOutEvent(event);
    update();
}

} // namespace quovan
