#pragma once
// The view that alerts and action sheets show: it dims the key window and
// shows a card of title, message and buttons (centred for an alert, at the
// bottom for a sheet). It never runs an event loop of its own. While shown it
// takes every key: Return (or Enter) presses the button that has the focus,
// else the default one; Space the focused one; Escape the cancel button (a
// sheet: as a tap outside); Tab moves among the buttons.
#include "platform/ui/UIOverlayInputGuard.h"
#include "platform/ui/UIView.h"
#include <QPointer>
#include <QStringList>
#include <memory>

namespace quovan {

class UIAlertOverlay : public UIView {
    Q_OBJECT
public:
    enum class Kind { Alert, Sheet };
    enum class ButtonRole { Normal, Cancel, Destructive };
    struct Button {
        QString title;
        ButtonRole role = ButtonRole::Normal;
        int index = 0; // what a tap reports
    };
    UIAlertOverlay(Kind kind, QString title, QString message, std::vector<Button> buttons);

    // Makes an overlay with these buttons and puts it over the key window (a
    // window of its own when there is none); taps go to the callbacks.
    static UIAlertOverlay* showOverlay(Kind kind, const QString& title, const QString& message, std::vector<Button> buttons,
                                std::function<void(int index)> onButton, std::function<void()> onOutsideTap = {});
    void present();
    void dismiss();
    std::function<void(int index)> onButton;
    std::function<void()> onOutsideTap;
    // The button's view, for taps (nullptr when no button has that title).
    UIView* buttonWithTitle(const QString& title) const;
    CGRect cardFrame() const { return card_; }
    void layoutSubviews() override;
    // What Return presses without a focused button: an alert's only button,
    // or the last non-cancel one of two; a sheet's only button besides
    // cancel unless it is destructive. -1: none.
    int defaultButtonIndex() const;
    // What Escape presses on an alert: its cancel button, else its only
    // button; -1: none.
    int cancelButtonIndex() const;

protected:
    void drawRect(const CGRect& rect) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void build();
    void press(int index);
    int focusedButtonIndex() const;
    Kind kind_;
    QString title_, message_;
    std::vector<Button> buttons_;
    std::vector<std::pair<UIView*, Button>> views_;
    CGRect card_;
    double textHeight_ = 0;
    bool ownWindow_ = false;
    UIOverlayInputGuard guard_;
};

// What alerts and sheets share: on screen through an overlay (kept alive by
// the list of shown ones while there), and going away in the platform's order.
template <class Owner>
class UIOverlayPresence {
public:
    ~UIOverlayPresence()
    {
        if (overlay_)
            overlay_->dismiss();
    }
    static std::vector<std::shared_ptr<Owner>>& shown()
    {
        static std::vector<std::shared_ptr<Owner>> list;
        return list;
    }
    bool isVisible() const { return visible_; }
    UIAlertOverlay* overlay() const { return overlay_; }

    void put(const std::shared_ptr<Owner>& self, UIAlertOverlay* overlay)
    {
        overlay_ = overlay;
        visible_ = true;
        shown().push_back(self);
        std::weak_ptr<Owner> weak = self;
        // Gone with its window: no longer shown, and nothing holds it on screen.
        QObject::connect(overlay, &QObject::destroyed, self.get(), [this, weak]() {
            if (auto owner = weak.lock(); owner && visible_) {
                overlay_ = nullptr; // half destroyed already: never touch it again
                visible_ = false;
                std::erase(shown(), owner);
            }
        });
    }

    // clicked (when given), will-dismiss, the overlay goes, did-dismiss.
    void end(const std::shared_ptr<Owner>& self, const std::function<void()>& clicked,
             const std::function<void()>& willDismiss, const std::function<void()>& didDismiss)
    {
        if (!visible_)
            return;
        if (clicked)
            clicked();
        willDismiss();
        visible_ = false;
        if (overlay_)
            overlay_->dismiss();
        overlay_ = nullptr;
        std::erase(shown(), self);
        didDismiss();
    }

private:
    QPointer<UIAlertOverlay> overlay_;
    bool visible_ = false;
};

} // namespace quovan
