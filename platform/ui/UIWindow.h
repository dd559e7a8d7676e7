#pragma once
// The application window: a top-level view whose first subview is the root
// view controller's view; modals, alerts and sheets are laid over it.
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

namespace quovan {

class UIWindow : public UIView {
    Q_OBJECT
public:
    // The screen's bounds for the idiom (phone 390 x 844) unless given.
    explicit UIWindow(const CGRect& frame = CGRect());
    ~UIWindow() override;

    UIViewController* rootViewController() const { return root_.get(); }
    void setRootViewController(UIViewControllerPtr root);
    // Shows the window, makes it the key window and brings the root on screen.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // The root view (what popovers cover), or nullptr.
    UIView* firstSubview() const;

    // The smallest size of the program's window for the idiom (phone
    // 360 x 480, pad 768 x 768: either orientation's shorter side).
    static CGSize minimumSizeForIdiom(int idiom);
    // The program's window keeps to it (a user cannot make it smaller).
    void keepMinimumSizeOfIdiom();

    // Turns the window between portrait and landscape sizes.
    void setInterfaceOrientation(int orientation);

protected:
    // Keys no widget took (Escape, Alt+Left) and Tab among the screen on top.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    UIViewControllerPtr root_;
};

} // namespace quovan
