#include "platform/ui/UITableViewCell.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UITableView.h"
#include <QMouseEvent>

namespace quovan {

UITableViewCell::UITableViewCell(int style, const QString& reuseIdentifier)
    : UIView(CGRect(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier), content_(new UIView(CGRect(0, 0, 320, 44)))
{
    setBackgroundColor(UIColor::whiteColor());
    content_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(content_);
}

UITableViewCell::~UITableViewCell()
{
    if (UITableView* t = tableView())
        t->cellWillBeDestroyed(this);
}

UITableView* UITableViewCell::tableView() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* t = qobject_cast<UITableView*>(w))
            return t;
    return nullptr;
}

UILabel* UITableViewCell::textLabel()
{
    if (!text_) {
        text_ = new UILabel;
        text_->setFont(style_ == UITableViewCellStyleValue2 ? UIFont::boldSystemFontOfSize(12) : UIFont::systemFontOfSize(17));
        if (style_ == UITableViewCellStyleValue2)
            text_->setTextColor(UIColor::tintColor());
        text_->setHighlightedTextColor(UIColor::blackColor());
        content_->addSubview(text_);
        layoutIfNeeded();
    }
    return text_;
}

UILabel* UITableViewCell::detailTextLabel()
{
    if (style_ == UITableViewCellStyleDefault)
        return nullptr;
    if (!detail_) {
        detail_ = new UILabel;
        if (style_ == UITableViewCellStyleSubtitle) {
            detail_->setFont(UIFont::systemFontOfSize(12));
            detail_->setTextColor(UIColor::colorWithWhite(0.45, 1));
        } else {
            detail_->setFont(UIFont::systemFontOfSize(17));
            detail_->setTextColor(style_ == UITableViewCellStyleValue1 ? UIColor::colorWithWhite(0.55, 1) : UIColor::blackColor());
        }
        if (style_ == UITableViewCellStyleValue1)
            detail_->setTextAlignment(NSTextAlignmentRight);
        content_->addSubview(detail_);
        layoutIfNeeded();
    }
    return detail_;
}

UIImageView* UITableViewCell::imageView()
{
    if (!image_) {
        image_ = new UIImageView;
        image_->setContentMode(UIViewContentModeScaleAspectFit);
        content_->addSubview(image_);
        layoutIfNeeded();
    }
    return image_;
}

void UITableViewCell::setAccessoryType(int type)
{
    accessory_ = type;
    layoutIfNeeded();
    update();
}

void UITableViewCell::setAccessoryView(UIView* view)
{
    if (accessoryView_ && accessoryView_ != view && accessoryView_->parentWidget() == this)
        accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    if (view)
        addSubview(view);
    layoutIfNeeded();
}

void UITableViewCell::applyHighlight(bool on)
{
    if (on) {
        savedHighlight_.clear();
        for (UIView* v : content_->findChildren<UIView*>()) {
            if (auto* l = qobject_cast<UILabel*>(v)) {
                savedHighlight_.emplace_back(l, l->isHighlighted());
                l->setHighlighted(true);
            } else if (auto* i = qobject_cast<UIImageView*>(v)) {
                savedHighlight_.emplace_back(i, i->isHighlighted());
                i->setHighlighted(true);
            }
        }
        return;
    }
    // Back to what the screen had set (the platform would clear it; screens set it on purpose).
    for (auto& [view, was] : savedHighlight_) {
        if (auto* l = qobject_cast<UILabel*>(view.data()))
            l->setHighlighted(was);
        else if (auto* i = qobject_cast<UIImageView*>(view.data()))
            i->setHighlighted(was);
    }
    savedHighlight_.clear();
}

void UITableViewCell::setSelected(bool selected, bool)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    if (selectionStyle_ != UITableViewCellSelectionStyleNone)
        applyHighlight(selected);
    update();
}

void UITableViewCell::layoutSubviews()
{
    const CGRect b = bounds();
    double accessoryWidth = 0;
    if (accessoryView_) {
        const CGSize s = accessoryView_->frame().size();
        accessoryView_->setFrame(CGRect(b.width() - 15 - s.width(), (b.height() - s.height()) / 2, s.width(), s.height()));
        accessoryWidth = s.width() + 25;
    } else if (accessory_ != UITableViewCellAccessoryNone) {
        accessoryWidth = 33;
    }
    content_->setFrame(CGRect(0, 0, std::max(0.0, b.width() - accessoryWidth), b.height()));
    const CGRect c = content_->bounds();
    double x = 15;
    if (image_ && !image_->image().isNull()) {
        const double side = std::min(c.height() - 8, std::max(image_->image().size().width(), 24.0));
        image_->setFrame(CGRect(15, (c.height() - side) / 2, side, side));
        x = 15 + side + 15;
    } else if (image_) {
        image_->setFrame(CGRect());
    }
    const double right = c.width() - (accessoryWidth > 0 ? 4 : 15);
    const double w = std::max(0.0, right - x);
    switch (style_) {
    case UITableViewCellStyleValue1: {
        // The value may take what a short title leaves, beyond its usual 60 %.
        const double textW = text_ && !text_->text().isEmpty() ? text_->sizeThatFits(CGSize()).width() + 2 : 0;
        const double room = std::max(w * 0.6, w - textW - 8);
        const double detailW = detail_ ? std::min(room, detail_->sizeThatFits(CGSize()).width() + 2) : 0;
        if (text_)
            text_->setFrame(CGRect(x, 0, std::max(0.0, w - detailW - 8), c.height()));
        if (detail_)
            detail_->setFrame(CGRect(right - detailW, 0, detailW, c.height()));
        break;
    }
    case UITableViewCellStyleValue2:
        if (text_)
            text_->setFrame(CGRect(x, 0, 80, c.height()));
        if (detail_)
            detail_->setFrame(CGRect(x + 88, 0, std::max(0.0, w - 88), c.height()));
        break;
    case UITableViewCellStyleSubtitle: {
        const bool hasDetail = detail_ && !detail_->text().isEmpty();
        if (text_)
            text_->setFrame(hasDetail ? CGRect(x, c.height() / 2 - 21, w, 22) : CGRect(x, 0, w, c.height()));
        if (detail_)
            detail_->setFrame(CGRect(x, c.height() / 2 + 1, w, 18));
        break;
    }
    default:
        if (text_)
            text_->setFrame(CGRect(x, 0, w, c.height()));
        break;
    }
}

void UITableViewCell::drawRect(const CGRect& rect)
{
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    if (selected_ && selectionStyle_ != UITableViewCellSelectionStyleNone)
        p.fillRect(rect, UIColor::colorWithWhite(0.85, 1));
    if (showsSeparator_)
        p.fillRect(QRectF(separatorInset_, rect.height() - 0.5, rect.width() - separatorInset_, 0.5), UIColor::separatorColor());
    if (accessoryView_)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = rect.width() - 22, cy = rect.height() / 2;
    switch (accessory_) {
    case UITableViewCellAccessoryCheckmark:
        p.setPen(QPen(UIColor::tintColor(), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(cx - 7, cy), QPointF(cx - 2, cy + 5), QPointF(cx + 7, cy - 6)});
        break;
    case UITableViewCellAccessoryDisclosureIndicator:
    case UITableViewCellAccessoryDetailDisclosureButton:
        p.setPen(QPen(UIColor::colorWithWhite(0.7, 1), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(cx - 2, cy - 6), QPointF(cx + 4, cy), QPointF(cx - 2, cy + 6)});
        break;
    default:
        break;
    }
}

void UITableViewCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        UIView::mousePressEvent(event);
        return;
    }
    pressAt_ = event->position();
    event->accept();
}

void UITableViewCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressAt_) {
        UIView::mouseReleaseEvent(event);
        return;
    }
    const bool tap = (event->position() - *pressAt_).manhattanLength() < 12 && rect().contains(event->position().toPoint());
    pressAt_.reset();
    event->accept();
    if (tap)
        if (UITableView* t = tableView())
            t->cellTapped(this);
}

} // namespace quovan
