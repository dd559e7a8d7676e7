#pragma once
// A button of a navigation bar or toolbar: a title, image or system item,
// a custom view, or a flexible/fixed space; its action runs when tapped.
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace quovan {

class UIView;

enum UIBarButtonSystemItem : int {
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel = 1,
    UIBarButtonSystemItemEdit = 2,
    UIBarButtonSystemItemSave = 3,
    UIBarButtonSystemItemAdd = 4,
    UIBarButtonSystemItemFlexibleSpace = 5,
    UIBarButtonSystemItemFixedSpace = 6,
    UIBarButtonSystemItemAction = 9,
    UIBarButtonSystemItemRefresh = 13,
    UIBarButtonSystemItemStop = 14,
};

enum UIBarButtonItemStyle : int {
    UIBarButtonItemStylePlain = 0,
    UIBarButtonItemStyleBordered = 1,
    UIBarButtonItemStyleDone = 2,
};

class UIBarButtonItem : public QObject, public std::enable_shared_from_this<UIBarButtonItem> {
    Q_OBJECT
public:
    using Action = std::function<void(UIBarButtonItem* sender)>;

    static std::shared_ptr<UIBarButtonItem> withTitle(const QString& title, int style = UIBarButtonItemStyleBordered,
                                                      Action action = {});
    static std::shared_ptr<UIBarButtonItem> withImage(const UIImage& image, int style = UIBarButtonItemStylePlain,
                                                      Action action = {});
    static std::shared_ptr<UIBarButtonItem> withSystemItem(int systemItem, Action action = {});
    // The item shows the view (the bar places it; the item owns it until then).
    static std::shared_ptr<UIBarButtonItem> withCustomView(UIView* view);
    // target->method(sender) with sender the item.
    template <class T, class Arg>
    void setTarget(T* target, void (T::*method)(Arg*))
    {
        setAction([target, method](UIBarButtonItem* s) { (target->*method)(s); });
    }

    ~UIBarButtonItem() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    UIImage image() const { return image_; }
    void setImage(const UIImage& image);
    int style() const { return style_; }
    void setStyle(int style);
    int systemItem() const { return systemItem_; } // -1 for none
    bool isSpace() const;
    bool isFlexibleSpace() const { return systemItem_ == UIBarButtonSystemItemFlexibleSpace; }
    double width() const { return width_; }
    void setWidth(double w);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    UIView* customView() const;
    void setAction(Action action) { action_ = std::move(action); }
    // A segue performed on the bar's view controller when tapped (after the action).
    void setSegueIdentifier(const QString& identifier) { segue_ = identifier; }
    QString segueIdentifier() const { return segue_; }
    // The text shown (the system items' localized titles).
    QString displayTitle() const;

    // What a tap does: the action, then the segue from the given controller.
    void trigger(class UIViewController* from = nullptr);

Q_SIGNALS:
    void changed();

private:
    UIBarButtonItem() = default;
    QString title_;
    UIImage image_;
    int style_ = UIBarButtonItemStyleBordered;
    int systemItem_ = -1;
    double width_ = 0;
    bool enabled_ = true;
    int tag_ = 0;
    QPointer<UIView> customView_;
    Action action_;
    QString segue_;
};

using UIBarButtonItemPtr = std::shared_ptr<UIBarButtonItem>;

} // namespace quovan
