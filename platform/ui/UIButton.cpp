#include "platform/ui/UIButton.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIFocusMark.h"
#include <QFontMetricsF>
#include <QKeyEvent>

namespace quovan {

UIButton::UIButton(int type, const CGRect& frame) : UIControl(frame), type_(type)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    if (type == UIButtonTypeCustom)
        colors_.insert(UIControlStateNormal, UIColor::whiteColor());
}

void UIButton::press()
{
    if (isEnabled())
        userTouchUpInside();
}

void UIButton::keyPressEvent(QKeyEvent* event)
{
    if (!handlePressKey(event, [this] { press(); }))
        UIControl::keyPressEvent(event);
}

template <class T>
T UIButton::forState(const QHash<unsigned, T>& map, unsigned state) const
{
    // Exact state first, then the single flags the platform falls back through, then normal.
    if (map.contains(state))
        return map.value(state);
    for (unsigned flag : {unsigned(UIControlStateDisabled), unsigned(UIControlStateHighlighted), unsigned(UIControlStateSelected)})
        if ((state & flag) && map.contains(flag))
            return map.value(flag);
    return map.value(UIControlStateNormal);
}

void UIButton::setTitle(const QString& title, unsigned state)
{
    titles_.insert(state, title);
    update();
}

QString UIButton::titleForState(unsigned state) const { return forState(titles_, state); }

void UIButton::setTitleColor(const QColor& color, unsigned state)
{
    colors_.insert(state, color);
    update();
}

QColor UIButton::titleColorForState(unsigned state) const
{
    QColor c = forState(colors_, state);
    if (!c.isValid())
        c = UIColor::tintColor();
    if (!colors_.contains(state) && (state & UIControlStateHighlighted))
        c.setAlphaF(c.alphaF() * 0.4f);
    if (!colors_.contains(state) && (state & UIControlStateDisabled))
        c.setAlphaF(c.alphaF() * 0.35f);
    return c;
}

void UIButton::setImage(const UIImage& image, unsigned state)
{
    images_.insert(state, image);
    update();
}

UIImage UIButton::imageForState(unsigned state) const { return forState(images_, state); }

void UIButton::setBackgroundImage(const UIImage& image, unsigned state)
{
    backgrounds_.insert(state, image);
    update();
}

void UIButton::setTitleFont(const UIFont& font)
{
    font_ = font;
    update();
}

CGSize UIButton::sizeThatFits(const CGSize&) const
{
    const QFontMetricsF fm(font_);
    const UIImage img = imageForState(UIControlStateNormal);
    const QString t = titleForState(UIControlStateNormal);
    double w = (t.isEmpty() ? 0 : fm.horizontalAdvance(t)) + img.size().width() + (img.isNull() || t.isEmpty() ? 0 : 6);
    double h = std::max(fm.height(), img.size().height());
    if (type_ == UIButtonTypeDetailDisclosure || type_ == UIButtonTypeInfoLight || type_ == UIButtonTypeContactAdd)
        return CGSize(22, 22);
    return CGSize(std::ceil(w) + 12, std::ceil(h) + 12);
}

void UIButton::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    const unsigned s = state();
    const QColor color = titleColorForState(s);
    if (const UIImage bg = forState(backgrounds_, s); !bg.isNull())
        p.drawImage(rect, bg.qimage());
    if (type_ == UIButtonTypeDetailDisclosure || type_ == UIButtonTypeInfoLight || type_ == UIButtonTypeContactAdd) {
        const QRectF c(rect.center().x() - 10, rect.center().y() - 10, 20, 20);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, 1.5));
        p.drawEllipse(c);
        p.setFont(UIFont::boldSystemFontOfSize(13));
        p.drawText(c, Qt::AlignCenter, type_ == UIButtonTypeContactAdd ? QStringLiteral("+") : QStringLiteral("i"));
        return;
    }
    const UIImage img = imageForState(s);
    const QString title = titleForState(s);
    const QFontMetricsF fm(font_);
    const double tw = title.isEmpty() ? 0 : fm.horizontalAdvance(title);
    const double iw = img.isNull() ? 0 : img.size().width();
    const double gap = iw > 0 && tw > 0 ? 6 : 0;
    double x = rect.center().x() - (iw + gap + tw) / 2;
    if (!img.isNull()) {
        const CGSize is = img.size();
        const bool fill = title.isEmpty() && contentMode() == UIViewContentModeScaleToFill;
        p.drawImage(fill ? rect : QRectF(x, rect.center().y() - is.height() / 2, is.width(), is.height()), img.qimage());
        x += iw + gap;
    }
    if (!title.isEmpty()) {
        p.setFont(font_);
        p.setPen(color);
        p.drawText(QRectF(x, rect.y(), std::min(tw + 1, rect.width()), rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(title, Qt::ElideRight, rect.width()));
    }
}

} // namespace quovan
