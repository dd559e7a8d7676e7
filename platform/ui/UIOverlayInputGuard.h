#pragma once
// Holds the keyboard for an overlay while it is shown: clicks, keys and wheel
// turns meant for the widgets beneath it go nowhere (key presses are handed
// to the overlay instead), Tab stays among the overlay's controls, and the
// keyboard goes back to the widget that had it once the overlay goes.
// Guards stack across every kind of overlay (popovers, alerts, sheets): only
// the topmost one acts, and an alert's is above every popover's.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace quovan {

class UIOverlayInputGuard : public QObject {
    Q_OBJECT
public:
    // Where the keyboard goes when the overlay takes it.
    enum class Focus {
        // The first control inside that takes Tab, else the overlay itself.
        FirstControl,
        // A widget that has the focus keeps it (a text field stays in editing
        // under an alert); its keys come to the overlay all the same. Without
        // a focus widget the overlay takes it.
        LeaveInPlace,
    };

    // Alerts and sheets stay above popovers for the keyboard as they are
    // drawn above them: a popover shown under an alert waits for it.
    enum class Level { Popover, Alert };

    UIOverlayInputGuard(QWidget* overlay, Focus focus, Level level = Level::Popover);
    // Stops guarding; the next overlay down takes the keyboard when this one
    // was on top, nothing else is given focus (widgets may be going away).
    ~UIOverlayInputGuard() override;

    // Starts guarding. beneath: the widget whose whole tree is shut out;
    // nullptr (an overlay that is a window of its own) shuts out the other
    // windows shown at that moment.
    void activate(QWidget* beneath);
    // Stops guarding and hands the keyboard on: to the widget that had it
    // when it is still shown, else to the overlay below.
    void deactivate();
    bool isActive() const { return active_; }
    bool isTopmost() const;
    // While closing, the overlay's own controls are shut out too.
    void setClosing(bool closing) { closing_ = closing; }
    void takeKeyboard();
    // Tab and Backtab among the overlay's controls; always true (handled).
    bool focusNextPrevChild(bool next);

    // The overlay of the topmost guard, or nullptr.
    static QWidget* topmostOverlay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stop(bool handFocusOn);
    bool isShutOut(QObject* target) const;
    bool isTabStop(QWidget* w) const;

    QWidget* overlay_;
    Focus focus_;
    Level level_;
    QPointer<QWidget> beneath_;
    QPointer<QWidget> focusBefore_;
    std::vector<QPointer<QWidget>> windowsBeneath_;
    bool wholeApplication_ = false;
    bool active_ = false;
    bool closing_ = false;
};

} // namespace quovan
