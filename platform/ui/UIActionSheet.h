#pragma once
// A sheet of choices at the bottom of the window. Button indices: the
// destructive button first, then the others, then the cancel button last;
// dismissing by a tap outside reports the cancel index (-1 without one).
#include "platform/ui/UIAlertOverlay.h"
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace quovan {

class UIActionSheet;
class UIBarButtonItem;
class UIView;

class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) {}
    virtual void actionSheetWillDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) {}
    virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) {}
    virtual void actionSheetCancel(UIActionSheet* sheet) {}
};

class UIActionSheet : public QObject, public std::enable_shared_from_this<UIActionSheet> {
    Q_OBJECT
public:
    // Empty titles mean none. The delegate is held strongly.
    static std::shared_ptr<UIActionSheet> make(const QString& title, std::shared_ptr<UIActionSheetDelegate> delegate,
                                               const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                                               const QStringList& otherButtonTitles = {});
    ~UIActionSheet() override;

    QString title() const { return title_; }
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIActionSheetDelegate> d) { delegate_ = std::move(d); }
    int numberOfButtons() const { return int(buttons_.size()); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    int firstOtherButtonIndex() const;
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // All show over the key window; the view or item only says where it came from.
    void showInView(UIView* view);
    void showFromTabBar(UIView* tabBar) { showInView(tabBar); }
    void showFromToolbar(UIView* toolbar) { showInView(toolbar); }
    void showFromBarButtonItem(UIBarButtonItem* item, bool animated) { showInView(nullptr); }
    bool isVisible() const { return presence_.isVisible(); }
    // Shown while another alert or sheet was up: it shows once that is answered.
    bool isWaiting() const { return presence_.isWaiting(); }
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
    // What the user does: tap a button, or tap outside the sheet.
    void userTappedButtonAtIndex(int buttonIndex);
    void userTappedOutside();
    UIView* overlayView() const;

    static std::vector<std::shared_ptr<UIActionSheet>> visibleActionSheets();

private:
    UIActionSheet() = default;
    void finish(int index, bool clicked);
    QString title_;
    std::shared_ptr<UIActionSheetDelegate> delegate_;
    QStringList buttons_;
    int cancelIndex_ = -1, destructiveIndex_ = -1;
    int tag_ = 0;
    UIOverlayPresence<UIActionSheet> presence_;
};

} // namespace quovan
