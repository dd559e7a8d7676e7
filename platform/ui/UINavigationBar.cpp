#include "platform/ui/UINavigationBar.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIViewController.h"
#include <QFontMetricsF>

namespace quovan {

UINavigationBar::UINavigationBar() : UIView(CGRect(0, 0, 390, height)), tint_(UIColor::tintColor())
{
    setBackgroundColor(UIColor::colorWithRed(0.97, 0.97, 0.97, 1));
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
}

void UINavigationBar::setTintColor(const QColor& c)
{
    tint_ = c;
    for (UIBarButtonItemView* v : findChildren<UIBarButtonItemView*>())
        v->setTintColor(c);
}

void UINavigationBar::clearButtons()
{
    for (UIBarButtonItemView* v : findChildren<UIBarButtonItemView*>(Qt::FindDirectChildrenOnly)) {
        // A custom view belongs to its item, not to the button showing it.
        if (UIView* custom = v->item()->customView(); custom && custom->parentWidget() == v)
            custom->removeFromSuperview();
        v->hide();
        v->deleteLater();
    }
    back_ = nullptr;
    left_.clear();
    right_.clear();
    if (titleView_ && titleView_->parentWidget() == this)
        titleView_->removeFromSuperview();
    titleView_ = nullptr;
}

void UINavigationBar::showItem(UINavigationItem* item, const QString& title, const QString& backTitle,
                               std::function<void()> onBack, UIViewController* owner)
{
    // The keyboard on one of the buttons stays on the button in its place.
    std::optional<std::pair<bool, size_t>> focused;
    for (auto* side : {&left_, &right_})
        for (size_t i = 0; i < side->size(); ++i)
            if ((*side)[i]->hasFocus()) {
                focused = {side == &right_, i};
                (*side)[i]->clearFocus();
            }
    clearButtons();
    title_ = title;
    const QPointer<UIViewController> screen(owner);
    auto make = [this, screen](UIBarButtonItemPtr i, std::function<void()> tap = {}) {
        if (!tap && screen) {
            tap = [item = std::weak_ptr<UIBarButtonItem>(i), screen]() {
                if (auto held = item.lock(); held && screen)
                    held->trigger(screen);
            };
        }
        UIView* custom = i->customView();
        auto* v = new UIBarButtonItemView(i, std::move(tap));
        v->setTintColor(tint_);
        addSubview(v);
        if (custom)
            v->addSubview(custom);
        return v;
    };
    if (item) {
        if (!item->leftBarButtonItems().empty()) {
            for (const auto& i : item->leftBarButtonItems())
                left_.push_back(make(i));
        } else if (!backTitle.isEmpty() && !item->hidesBackButton()) {
            back_ = make(UIBarButtonItem::withTitle(backTitle), std::move(onBack));
            back_->setBackStyle(true);
        }
        for (const auto& i : item->rightBarButtonItems())
            right_.push_back(make(i));
        if (UIView* tv = item->titleView()) {
            titleView_ = tv;
            addSubview(tv);
        }
    }
    layoutSubviews();
    update();
    if (const auto& side = focused && focused->first ? right_ : left_; focused && focused->second < side.size())
        side[focused->second]->setFocus(Qt::OtherFocusReason);
}

UIBarButtonItemView* UINavigationBar::buttonWithText(const QString& text) const
{
    for (UIBarButtonItemView* v : findChildren<UIBarButtonItemView*>(Qt::FindDirectChildrenOnly))
        if (!v->isHidden() && v->isVisibleTo(this) && (v->item()->displayTitle() == text || v->text() == text))
            return v;
    return nullptr;
}

void UINavigationBar::layoutSubviews()
{
    const double w = bounds().width();
    double x = 4;
    auto place = [](UIBarButtonItemView* v, double at) {
        const CGSize s = v->sizeThatFits(CGSize());
        UIView* custom = v->item()->customView();
        const CGSize cs = custom ? custom->frame().size() : s;
        v->setFrame(CGRect(at, 0, custom ? cs.width() : s.width(), height));
        if (custom)
            custom->setFrame(CGRect(0, (height - cs.height()) / 2, cs.width(), cs.height()));
        return v->frame().width();
    };
    if (back_)
        x += place(back_, x);
    for (UIBarButtonItemView* v : left_)
        x += place(v, x);
    double r = w - 4;
    for (auto it = right_.rbegin(); it != right_.rend(); ++it) {
        const CGSize s = (*it)->item()->customView() ? (*it)->item()->customView()->frame().size() : (*it)->sizeThatFits(CGSize());
        r -= s.width();
        place(*it, r);
    }
    if (titleView_) {
        const CGSize s = titleView_->frame().size();
        titleView_->setFrame(CGRect((w - s.width()) / 2, (height - s.height()) / 2, s.width(), s.height()));
    }
}

QRectF UINavigationBar::titleArea() const
{
    // The title stays centred and leaves room for the buttons at both sides.
    const double w = width();
    double leftEdge = 0, rightEdge = w;
    for (QObject* o : children())
        if (auto* v = qobject_cast<UIBarButtonItemView*>(o); v && v->isVisibleTo(this)) {
            if (v->frame().center().x() < w / 2)
                leftEdge = std::max(leftEdge, v->frame().right());
            else
                rightEdge = std::min(rightEdge, v->frame().left());
        }
    const double half = std::max(0.0, std::min(w / 2 - leftEdge, rightEdge - w / 2) - 4);
    return QRectF(w / 2 - half, 0, 2 * half, height);
}

UIFont UINavigationBar::titleFont() const
{
    // Smaller, down to 70 %, before the title is cut.
    UIFont f = UIFont::boldSystemFontOfSize(17);
    const double room = titleArea().width();
    const double need = QFontMetricsF(f).horizontalAdvance(title_);
    if (need > room && need > 0)
        f.setPixelSize(std::max(int(std::ceil(17 * 0.7)), int(17 * room / need)));
    return f;
}

QString UINavigationBar::shownTitle() const
{
    return QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, titleArea().width());
}

void UINavigationBar::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.fillRect(QRectF(0, rect.height() - 0.5, rect.width(), 0.5), UIColor::separatorColor());
    if (titleView_)
        return;
    p.setPen(UIColor::blackColor());
    p.setFont(titleFont());
    p.drawText(titleArea(), Qt::AlignCenter, shownTitle());
}

} // namespace quovan
