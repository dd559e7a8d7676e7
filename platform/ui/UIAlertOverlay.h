#pragma once
// The view that alerts and action sheets show: it dims the key window and
// shows a card of title, message and buttons (centred for an alert, at the
// bottom for a sheet). It never runs an event loop of its own. While shown it
// takes every key: on an alert Return (or Enter) presses the button drawn
// bold, on a sheet the focused button, else the default one; Space the
// focused one; Escape the cancel button (a sheet: as a tap outside); Tab
// moves among the buttons. A key held down presses nothing again.
#include "platform/ui/UIOverlayInputGuard.h"
#include "platform/ui/UIView.h"
#include <QPointer>
#include <QStringList>
#include <functional>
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
    // What Return presses: an alert's bold button, its cancel button (else
    // its only one), as the phone draws it; on a sheet without a focused
    // button, its only button besides cancel unless it is destructive.
    // -1: none.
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
// Alerts and sheets come one at a time, as on the phone: one asked for while
// another is shown (or waiting) waits until those before it have gone.
class UIOverlayQueue {
public:
    // Runs show at once when nothing is shown or waiting, else in turn.
    // Asked for over a window that has gone by then, drop runs instead (it
    // belonged to that window).
    static void enqueue(const void* key, std::function<void()> show, std::function<void()> drop);
    // Takes a waiting one out of the line.
    static void withdraw(const void* key);
    // One came on screen; one left it (the next waiting one shows: at once,
    // or on the next pass when it left with its window).
    static void began();
    static void ended(bool deferred);

private:
    static void showNext();
};

template <class Owner>
class UIOverlayPresence {
public:
    ~UIOverlayPresence()
    {
        if (overlay_)
            overlay_->dismiss();
    }
    // Shows through the overlay make() builds, now or once the alerts and
    // sheets before it have been answered; the line keeps the owner alive.
    void request(const std::shared_ptr<Owner>& self, std::function<UIAlertOverlay*()> make)
    {
        if (visible_ || waiting_)
            return;
        waiting_ = true;
        UIOverlayQueue::enqueue(
            self.get(),
            [this, self, make = std::move(make)]() {
                waiting_ = false;
                put(self, make());
            },
            [this]() { waiting_ = false; });
    }
    bool isWaiting() const { return waiting_; }
    static std::vector<std::shared_ptr<Owner>>& shown()
    {
        static std::vector<std::shared_ptr<Owner>> list;
        return list;
    }
    bool isVisible() const { return visible_; }
    UIAlertOverlay* overlay() const { return overlay_; }

    // clicked (when given), will-dismiss, the overlay goes, did-dismiss, the
    // next waiting one shows. One still waiting leaves the line (will and did
    // dismiss only).
    void end(const std::shared_ptr<Owner>& self, const std::function<void()>& clicked,
             const std::function<void()>& willDismiss, const std::function<void()>& didDismiss)
    {
        if (waiting_) {
            waiting_ = false;
            UIOverlayQueue::withdraw(self.get());
            willDismiss();
            didDismiss();
            return;
        }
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
        UIOverlayQueue::ended(false);
    }

private:
    void put(const std::shared_ptr<Owner>& self, UIAlertOverlay* overlay)
    {
        overlay_ = overlay;
        visible_ = true;
        shown().push_back(self);
        UIOverlayQueue::began();
        std::weak_ptr<Owner> weak = self;
        // Gone with its window: no longer shown, and nothing holds it on screen.
        QObject::connect(overlay, &QObject::destroyed, self.get(), [this, weak]() {
            if (auto owner = weak.lock(); owner && visible_) {
                overlay_ = nullptr; // half destroyed already: never touch it again
                visible_ = false;
                std::erase(shown(), owner);
                UIOverlayQueue::ended(true);
            }
        });
    }

    QPointer<UIAlertOverlay> overlay_;
    bool visible_ = false;
    bool waiting_ = false;
};

} // namespace quovan
