#include "platform/ui/UIBarButtonItem.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

namespace quovan {

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withTitle(const QString& title, int style, Action action)
{
    std::shared_ptr<UIBarButtonItem> item(new UIBarButtonItem);
    item->title_ = title;
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withImage(const UIImage& image, int style, Action action)
{
    auto item = withTitle(QString(), style, std::move(action));
    item->image_ = image;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withSystemItem(int systemItem, Action action)
{
    auto item = withTitle(QString(), systemItem == UIBarButtonSystemItemDone ? UIBarButtonItemStyleDone
                                                                             : UIBarButtonItemStyleBordered,
                          std::move(action));
    item->systemItem_ = systemItem;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withCustomView(UIView* view)
{
    auto item = withTitle(QString());
    item->customView_ = view;
    return item;
}

UIBarButtonItem::~UIBarButtonItem()
{
    // A custom view that never reached a bar would leak.
    if (customView_ && !customView_->parentWidget())
        delete customView_.data();
}

void UIBarButtonItem::setTitle(const QString& title)
{
    title_ = title;
    Q_EMIT changed();
}

void UIBarButtonItem::setImage(const UIImage& image)
{
    image_ = image;
    Q_EMIT changed();
}

void UIBarButtonItem::setStyle(int style)
{
    style_ = style;
    Q_EMIT changed();
}

void UIBarButtonItem::setWidth(double w)
{
    width_ = w;
    Q_EMIT changed();
}

void UIBarButtonItem::setEnabled(bool enabled)
{
    enabled_ = enabled;
    Q_EMIT changed();
}

bool UIBarButtonItem::isSpace() const
{
    return systemItem_ == UIBarButtonSystemItemFlexibleSpace || systemItem_ == UIBarButtonSystemItemFixedSpace;
}

UIView* UIBarButtonItem::customView() const { return customView_; }

QString UIBarButtonItem::displayTitle() const
{
    switch (systemItem_) {
    case UIBarButtonSystemItemDone: return localizedString(QStringLiteral("Done"));
    case UIBarButtonSystemItemCancel: return localizedString(QStringLiteral("Cancel"));
    case UIBarButtonSystemItemEdit: return localizedString(QStringLiteral("Edit"));
    case UIBarButtonSystemItemSave: return localizedString(QStringLiteral("Save"));
    case UIBarButtonSystemItemAdd: return QStringLiteral("+");
    case UIBarButtonSystemItemAction: return QStringLiteral("\u21EA");
    case UIBarButtonSystemItemRefresh: return QStringLiteral("\u21BB");
    case UIBarButtonSystemItemStop: return QStringLiteral("\u2715");
    default: return title_;
    }
}

void UIBarButtonItem::trigger(UIViewController* from)
{
    if (!enabled_)
        return;
    auto keep = weak_from_this().lock(); // the action may drop the item
    const QString segue = segue_;
    if (action_) {
        const Action a = action_;
        a(this);
    }
    if (!segue.isEmpty() && from && from->shouldPerformSegueWithIdentifier(segue, this))
        from->performSegueWithIdentifier(segue, this);
}

} // namespace quovan
