#include "platform/ui/UIToolbar.h"
#include "platform/ui/CGContext.h"

namespace quovan {

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame), tint_(UIColor::tintColor())
{
    setBackgroundColor(UIColor::colorWithRed(0.97, 0.97, 0.97, 1));
}

void UIToolbar::setItems(std::vector<UIBarButtonItemPtr> items, bool)
{
    for (UIBarButtonItemView* v : views_) {
        if (UIView* custom = v->item()->customView(); custom && custom->parentWidget() == v)
            custom->removeFromSuperview();
        v->hide();
        v->deleteLater();
    }
    views_.clear();
    std::erase(items, nullptr);
    items_ = std::move(items);
    for (const auto& item : items_) {
        auto* v = new UIBarButtonItemView(item);
        v->setTintColor(tint_);
        addSubview(v);
        if (UIView* custom = item->customView())
            v->addSubview(custom);
        if (item->isSpace())
            v->setUserInteractionEnabled(false);
        views_.push_back(v);
    }
    layoutSubviews();
}

void UIToolbar::setTintColor(const QColor& c)
{
    tint_ = c;
    for (UIBarButtonItemView* v : views_)
        v->setTintColor(c);
}

UIBarButtonItemView* UIToolbar::viewForItem(const UIBarButtonItem* item) const
{
    for (UIBarButtonItemView* v : views_)
        if (v->item().get() == item)
            return v;
    return nullptr;
}

void UIToolbar::layoutSubviews()
{
    const CGRect b = bounds();
    std::vector<double> widths;
    double fixed = 0;
    int flexible = 0;
    for (UIBarButtonItemView* v : views_) {
        const auto& item = v->item();
        double w = 0;
        if (item->isFlexibleSpace())
            ++flexible;
        else if (item->systemItem() == UIBarButtonSystemItemFixedSpace)
            w = item->width();
        else if (UIView* custom = item->customView())
            w = custom->frame().width() + 8;
        else
            w = v->sizeThatFits(CGSize()).width();
        widths.push_back(w);
        fixed += w;
    }
    const double margin = 8;
    const double share = flexible ? std::max(0.0, b.width() - 2 * margin - fixed) / flexible : 0;
    double x = margin;
    for (size_t i = 0; i < views_.size(); ++i) {
        const auto& item = views_[i]->item();
        const double w = item->isFlexibleSpace() ? share : widths[i];
        views_[i]->setFrame(CGRect(x, 0, w, b.height()));
        if (UIView* custom = item->customView()) {
            const CGSize cs = custom->frame().size();
            custom->setFrame(CGRect((w - cs.width()) / 2, (b.height() - cs.height()) / 2, cs.width(), cs.height()));
        }
        x += w;
    }
}

void UIToolbar::drawRect(const CGRect& rect)
{
    UIGraphicsGetCurrentContext()->painter().fillRect(QRectF(0, 0, rect.width(), 0.5), UIColor::separatorColor());
}

} // namespace quovan
