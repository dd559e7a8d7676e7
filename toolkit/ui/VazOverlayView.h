#pragma once
// The base of the popover overlays: a view laid over the window's first
// subview (the tab bar controller's view) that keeps covering it when the
// window changes size, holds the keyboard while it is up and lets no click,
// key or wheel event reach the screen beneath. Escape asks the subclass to
// close. While closing it still blocks input but hands nothing on.
#include "platform/ui/UIOverlayInputGuard.h"
#include "platform/ui/UIView.h"
#include <QPointer>

namespace quovan {

class VazOverlayView : public UIView {
    Q_OBJECT
public:
    VazOverlayView();
    ~VazOverlayView() override;

    // The view overlays cover: the first subview of the key window, or of the
    // first window when there is no key window; nullptr when there is none.
    static UIView* coveredView();
    // The overlay on top (the one that gets the keyboard), or nullptr (also
    // when an alert or sheet is above it).
    static VazOverlayView* topmostOverlay();

    // Adds the overlay over the covered view, covering its whole bounds, and
    // takes the keyboard. False (nothing added) without a covered view.
    bool attachToCoveredView();
    // Takes the overlay off the covered view and gives the keyboard back to
    // whatever had it before.
    void detachFromCoveredView();
    UIView* topView() const { return topView_; }
    bool isAttached() const { return attached_; }

    // From now on nothing inside the overlay gets clicks or keys (its
    // closing animation is running); the overlay still blocks them.
    void beginClosing();
    bool isClosing() const { return closing_; }

    // Gives the keyboard to the first control inside that takes focus, else
    // to the overlay itself.
    void takeKeyboard();

protected:
    // Escape was pressed while this overlay was on top.
    virtual void escapePressed() = 0;
    // The covered view changed size (a window resize, handled like a
    // rotation); the overlay's frame already covers the new bounds. Called
    // once the views beneath have been laid out for the new size.
    virtual void coveredViewDidResize(const CGSize& oldSize) { (void)oldSize; }

    // The point shown at, in the view it was given in; after a resize it
    // keeps its place relative to that view's size, as on a rotation.
    void rememberShownPoint(const CGPoint& point, const UIView* view);
    CGPoint shownPointNow(const UIView* view) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void followCoveredView();

    UIOverlayInputGuard guard_;
    QPointer<UIView> topView_;
    bool attached_ = false;
    bool closing_ = false;
    bool resizePending_ = false;
    CGSize sizeBeforeResize_;
    CGPoint shownPoint_;
    CGSize shownInSize_;
};

} // namespace quovan
