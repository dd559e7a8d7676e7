#pragma once
// An alert: title, message and buttons over the window. show() returns at
// once (no event loop of its own); the alert keeps itself alive while shown
// and belongs to the window, so it outlives the screen that showed it. One
// shown while another alert or sheet is up waits for it to be answered.
// Button indices: the cancel button (when there is one) is 0, then the others.
#include "platform/ui/UIAlertOverlay.h"
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace quovan {

class UIAlertView;
class UIView;

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {}
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) {}
};

class UIAlertView : public QObject, public std::enable_shared_from_this<UIAlertView> {
    Q_OBJECT
public:
    // The delegate is held strongly (it may be nullptr).
    static std::shared_ptr<UIAlertView> make(const QString& title, const QString& message,
                                             std::shared_ptr<UIAlertViewDelegate> delegate,
                                             const QString& cancelButtonTitle, const QStringList& otherButtonTitles = {});
    ~UIAlertView() override;

    QString title() const { return title_; }
    void setTitle(const QString& t) { title_ = t; }
    QString message() const { return message_; }
    void setMessage(const QString& m) { message_ = m; }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIAlertViewDelegate> d) { delegate_ = std::move(d); }
    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(buttons_.size()); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    int firstOtherButtonIndex() const;
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void show();
    bool isVisible() const { return presence_.isVisible(); }
    // Shown while another alert or sheet was up: it shows once that is answered.
    bool isWaiting() const { return presence_.isWaiting(); }
    // Dismisses without a click (the delegate hears will/did dismiss only).
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
    // What a tap on the button does: clicked, will dismiss, did dismiss.
    void userTappedButtonAtIndex(int buttonIndex);
    UIView* overlayView() const;

    // The alerts on screen, oldest first.
    static std::vector<std::shared_ptr<UIAlertView>> visibleAlertViews();

private:
    UIAlertView() = default;
    void finish(int index, bool clicked);
    QString title_, message_;
    std::shared_ptr<UIAlertViewDelegate> delegate_;
    QStringList buttons_;
    int cancelIndex_ = -1;
    int tag_ = 0;
    UIOverlayPresence<UIAlertView> presence_;
};

} // namespace quovan
