#pragma once
// A screen: its view loads on first use (loadView, then viewDidLoad), it is
// told when it appears and disappears, and it can contain children, present
// modally and perform storyboard segues.
//
// View controllers are shared objects (std::shared_ptr), as the platform's are
// reference counted: containers and presenters hold theirs strongly.
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIStoryboardSegue.h"
#include "platform/ui/UITabBarItem.h"
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace quovan {

class UIView;
class UIStoryboard;
class UINavigationController;
class UITabBarController;
class UIViewController;
using UIViewControllerPtr = std::shared_ptr<UIViewController>;

class UIViewController : public QObject, public std::enable_shared_from_this<UIViewController> {
    Q_OBJECT
public:
    UIViewController();
    ~UIViewController() override;

    // The view, loaded on first use.
    UIView* view();
    bool isViewLoaded() const { return !view_.isNull(); }
    void setView(UIView* view);
    // Makes the view; the default is an empty view of the screen's size.
    // Subclasses build their views and fill their outlets here.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void viewDidUnload() {} // never sent on a desktop; kept for screens that override it

    // Orientation answers (masks: 1 << orientation). On a desktop they only
    // choose the window's layout.
    virtual int supportedInterfaceOrientations();
    virtual bool shouldAutorotate() { return true; }
    virtual int preferredInterfaceOrientationForPresentation();
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation);
    virtual void willRotateToInterfaceOrientation(int orientation, double duration) {}
    virtual void didRotateFromInterfaceOrientation(int fromOrientation) {}
    int interfaceOrientation() const;

    QString title() const { return title_; }
    virtual void setTitle(const QString& title);
    UINavigationItem* navigationItem() { return &navigationItem_; }
    UITabBarItem* tabBarItem() { return &tabBarItem_; }

    // Containment.
    UIViewController* parentViewController() const { return parent_; }
    UINavigationController* navigationController() const;
    UITabBarController* tabBarController() const;
    const std::vector<UIViewControllerPtr>& childViewControllers() const { return children_; }
    void addChildViewController(UIViewControllerPtr child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* parent) {}
    virtual void didMoveToParentViewController(UIViewController* parent) {}

    // Modal presentation, full screen over the window. The presenting view
    // controller is the root of the presenter's hierarchy (the window's root,
    // or the modal that is on top). Presenting before the presenter is on
    // screen waits until it appears.
    void presentViewController(UIViewControllerPtr controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller (or its hierarchy) presents, or else the
    // modal this controller is part of.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    UIViewController* presentingViewController() const;
    UIViewController* presentedViewController() const { return presented_.get(); }
    int modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(int style) { modalTransitionStyle_ = style; }

    // Storyboards.
    std::shared_ptr<UIStoryboard> storyboard() const { return storyboard_; }
    QString storyboardIdentifier() const { return sceneIdentifier_; }
    // The segue of that identifier from this scene: shouldPerform is not asked
    // (it is, for segues fired by rows, buttons and bar items); unknown
    // identifiers are logged and ignored.
    void performSegueWithIdentifier(const QString& identifier, QObject* sender);
    virtual bool shouldPerformSegueWithIdentifier(const QString& identifier, QObject* sender) { return true; }
    // Runs before the destination's view loads.
    virtual void prepareForSegue(UIStoryboardSegue& segue, QObject* sender) {}

    // This controller as a shared pointer of one of its interfaces (for
    // delegates, which are held strongly).
    template <class T>
    std::shared_ptr<T> sharedAs()
    {
        auto self = shared_from_this();
        T* as = dynamic_cast<T*>(this);
        return as ? std::shared_ptr<T>(self, as) : nullptr;
    }

    // Appearance, driven by containers, presentations and the window.
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return appearance_; }
    bool isOnScreen() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // The children whose appearance follows this controller's: those whose
    // views are in this view's tree.
    virtual std::vector<UIViewController*> childrenForAppearance();

    // Internal hooks.
    void viewWillBeDestroyed(UIView* view);
    void setStoryboardScene(std::shared_ptr<UIStoryboard> storyboard, const QString& identifier);

protected:
    // The top of this controller's hierarchy (itself, or the first ancestor without a parent).
    UIViewController* hierarchyRoot();
    // Releases a controller on the next event-loop pass (not while one of its methods runs).
    static void releaseLater(UIViewControllerPtr controller);
    // Containers: puts coming's view in place of leaving's inside container,
    // with the appearance callbacks when this controller is on screen.
    void transitionChildViews(UIViewController* leaving, UIViewController* coming, UIView* container, bool animated);

private:
    struct PendingPresentation {
        UIViewControllerPtr controller;
        bool animated = false;
        std::function<void()> completion;
    };
    void performPresentation(PendingPresentation p);

    QPointer<UIView> view_;
    bool loading_ = false;
    QString title_;
    UINavigationItem navigationItem_;
    UITabBarItem tabBarItem_;
    UIViewController* parent_ = nullptr;
    std::vector<UIViewControllerPtr> children_;
    UIViewControllerPtr presented_;
    UIViewController* presenting_ = nullptr;
    std::optional<PendingPresentation> pending_;
    int modalTransitionStyle_ = 0;
    std::shared_ptr<UIStoryboard> storyboard_;
    QString sceneIdentifier_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
};

} // namespace quovan
