#pragma once
// What a view controller shows in a navigation bar.
#include "platform/ui/UIBarButtonItem.h"
#include <QObject>
#include <QPointer>
#include <vector>

namespace quovan {

class UINavigationItem : public QObject {
    Q_OBJECT
public:
    QString title() const { return title_; }
    void setTitle(const QString& t) { title_ = t; Q_EMIT changed(); }
    UIView* titleView() const { return titleView_; }
    void setTitleView(UIView* v) { titleView_ = v; Q_EMIT changed(); }
    // The item that the next screen's back button shows (its title is used).
    UIBarButtonItemPtr backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(UIBarButtonItemPtr item) { back_ = std::move(item); Q_EMIT changed(); }
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool h, bool animated = false) { hidesBack_ = h; Q_EMIT changed(); }
    UIBarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(UIBarButtonItemPtr item, bool animated = false) { setLeftBarButtonItems(item ? std::vector{item} : std::vector<UIBarButtonItemPtr>{}); }
    UIBarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(UIBarButtonItemPtr item, bool animated = false) { setRightBarButtonItems(item ? std::vector{item} : std::vector<UIBarButtonItemPtr>{}); }
    const std::vector<UIBarButtonItemPtr>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<UIBarButtonItemPtr> items) { left_ = std::move(items); Q_EMIT changed(); }
    const std::vector<UIBarButtonItemPtr>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<UIBarButtonItemPtr> items) { right_ = std::move(items); Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    QString title_;
    QPointer<UIView> titleView_;
    UIBarButtonItemPtr back_;
    bool hidesBack_ = false;
    std::vector<UIBarButtonItemPtr> left_, right_;
};

} // namespace quovan
