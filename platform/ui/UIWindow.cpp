#include "platform/ui/UIWindow.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIKeyNavigation.h"
#include <QEvent>
#include <QKeyEvent>
#include <QGuiApplication>

namespace quovan {

UIWindow::UIWindow(const CGRect& frame) : UIView(frame.isEmpty() ? UIScreen::mainScreen()->bounds() : frame)
{
    setBackgroundColor(UIColor::whiteColor());
    setWindowTitle(QGuiApplication::applicationDisplayName());
    UIApplication::sharedApplication()->registerWindow(this);
}

UIWindow::~UIWindow()
{
    UIApplication::sharedApplication()->unregisterWindow(this);
    // The root's view is a child of this window: hand it back before both go.
    if (root_ && root_->isViewLoaded())
        root_->view()->removeFromSuperview();
}

void UIWindow::setRootViewController(UIViewControllerPtr root)
{
    if (root == root_)
        return;
    UIViewControllerPtr old = std::move(root_);
    root_ = std::move(root);
    const bool shown = isVisible();
    if (old) {
        if (shown)
            old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) {
            releaseKeyboardFrom(old->view());
            old->view()->removeFromSuperview();
        }
        if (shown)
            old->endAppearanceTransition();
    }
    if (root_) {
        UIView* v = root_->view();
        addSubview(v);
        v->setFrame(bounds());
        v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        sendSubviewToBack(v);
        if (shown) {
            root_->beginAppearanceTransition(true, false);
            root_->endAppearanceTransition();
            giveKeyboardToTopScreen(this);
        }
    }
}

void UIWindow::makeKeyAndVisible()
{
    UIApplication::sharedApplication()->setKeyWindow(this);
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        raise();
        activateWindow();
    }
}

CGSize UIWindow::minimumSizeForIdiom(int idiom)
{
    return idiom == UIUserInterfaceIdiomPad ? CGSize(768, 768) : CGSize(360, 480);
}

void UIWindow::keepMinimumSizeOfIdiom()
{
    const CGSize m = minimumSizeForIdiom(UIDevice::currentDevice()->userInterfaceIdiom());
    setMinimumSize(QSize(int(m.width()), int(m.height())));
    const CGRect f = frame();
    if (f.width() < m.width() || f.height() < m.height())
        setFrame(CGRect(f.x(), f.y(), std::max(f.width(), m.width()), std::max(f.height(), m.height())));
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow() == this; }

UIView* UIWindow::firstSubview() const
{
    const auto views = subviews();
    return views.empty() ? nullptr : views.front();
}

void UIWindow::setInterfaceOrientation(int orientation)
{
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const bool landscape = UIInterfaceOrientationIsLandscape(orientation);
    const double w = landscape ? screen.height() : screen.width();
    const double h = landscape ? screen.width() : screen.height();
    CGRect f = frame();
    setFrame(CGRect(f.x(), f.y(), w, h));
}

void UIWindow::showEvent(QShowEvent* event)
{
    UIView::showEvent(event);
    if (root_ && !root_->isOnScreen()) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
    giveKeyboardToTopScreen(this);
}

void UIWindow::keyPressEvent(QKeyEvent* event)
{
    if (handleNavigationKey(this, event)) {
        event->accept();
        return;
    }
    UIView::keyPressEvent(event);
}

bool UIWindow::focusNextPrevChild(bool next)
{
    // Never into the screens a modal covers (nothing to go to: nothing moves).
    moveFocusInTopScreen(this, next);
    return true;
}

void UIWindow::changeEvent(QEvent* event)
{
    UIView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        UIApplication::sharedApplication()->windowActivationChanged(this, isActiveWindow());
    else if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        UIApplication::sharedApplication()->windowHiddenOrMinimised(this);
}

void UIWindow::hideEvent(QHideEvent* event)
{
    UIView::hideEvent(event);
    UIApplication::sharedApplication()->windowHiddenOrMinimised(this);
}

} // namespace quovan
