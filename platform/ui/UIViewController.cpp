#include "platform/ui/UIViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIKeyNavigation.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include <QCoreApplication>
#include <QPointer>
#include <set>

namespace quovan {

UIViewController::UIViewController() = default;

UIViewController::~UIViewController()
{
    for (auto& child : children_)
        child->parent_ = nullptr;
    if (presented_)
        presented_->presenting_ = nullptr;
    if (view_) {
        view_->setOwningViewController(nullptr);
        delete view_.data();
    }
}

UIView* UIViewController::view()
{
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_)
            setView(new UIView(UIScreen::mainScreen()->bounds()));
        loading_ = false;
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(UIView* view)
{
    if (view_ == view)
        return;
    if (view_)
        view_->setOwningViewController(nullptr);
    view_ = view;
    if (view_)
        view_->setOwningViewController(this);
}

void UIViewController::loadView()
{
    auto* v = new UIView(UIScreen::mainScreen()->bounds());
    v->setBackgroundColor(UIColor::whiteColor());
    setView(v);
}

void UIViewController::viewWillBeDestroyed(UIView* view)
{
    if (view_ == view)
        view_ = nullptr;
}

int UIViewController::supportedInterfaceOrientations()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad
               ? UIInterfaceOrientationMaskAll
               : UIInterfaceOrientationMaskAllButUpsideDown;
}

int UIViewController::preferredInterfaceOrientationForPresentation() { return UIInterfaceOrientationPortrait; }

bool UIViewController::shouldAutorotateToInterfaceOrientation(int orientation)
{
    return (supportedInterfaceOrientations() & (1 << orientation)) != 0;
}

int UIViewController::interfaceOrientation() const
{
    return UIApplication::sharedApplication()->statusBarOrientation();
}

void UIViewController::setTitle(const QString& title)
{
    title_ = title;
    Q_EMIT navigationItem_.changed();
}

UINavigationController* UIViewController::navigationController() const
{
    for (UIViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<UINavigationController*>(p))
            return nav;
    return nullptr;
}

UITabBarController* UIViewController::tabBarController() const
{
    for (UIViewController* p = parent_; p; p = p->parent_)
        if (auto* tab = dynamic_cast<UITabBarController*>(p))
            return tab;
    return nullptr;
}

void UIViewController::addChildViewController(UIViewControllerPtr child)
{
    if (!child || child.get() == this || child->parent_ == this)
        return;
    if (child->parent_)
        child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void UIViewController::removeFromParentViewController()
{
    UIViewController* parent = parent_;
    if (!parent)
        return;
    auto keep = shared_from_this();
    parent_ = nullptr;
    std::erase_if(parent->children_, [this](const UIViewControllerPtr& c) { return c.get() == this; });
    didMoveToParentViewController(nullptr);
    releaseLater(keep);
}

UIViewController* UIViewController::hierarchyRoot()
{
    UIViewController* top = this;
    while (top->parent_)
        top = top->parent_;
    return top;
}

UIViewController* UIViewController::presentingViewController() const
{
    for (const UIViewController* c = this; c; c = c->parent_)
        if (c->presenting_)
            return c->presenting_;
    return nullptr;
}

namespace {
// Holds a controller until the event loop deletes it. A child of the
// application, so that at shutdown it goes with the application's children
// and never while Qt holds its posted-event lock (a controller's views
// touch that list when they go).
class Keeper : public QObject {
public:
    Keeper(QObject* parent, UIViewControllerPtr c) : QObject(parent), controller(std::move(c)) { kept().insert(this); }
    ~Keeper() override { kept().erase(this); }
    UIViewControllerPtr controller;
    static std::set<Keeper*>& kept()
    {
        static std::set<Keeper*> all;
        return all;
    }
};

// A controller released in the pass that quits is still kept when the loop
// ends. The application deletes its windows before its children, so it
// would then delete views whose widgets are gone; the application's post
// routines run before either.
void releaseKept()
{
    while (!Keeper::kept().empty())
        delete *Keeper::kept().begin();
}
} // namespace

void UIViewController::releaseLater(UIViewControllerPtr controller)
{
    if (!controller)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    static QPointer<QCoreApplication> routineFor;
    if (routineFor != app) {
        routineFor = app;
        qAddPostRoutine(releaseKept);
    }
    (new Keeper(app, std::move(controller)))->deleteLater();
}

void UIViewController::transitionChildViews(UIViewController* leaving, UIViewController* coming, UIView* container,
                                            bool animated)
{
    if (leaving == coming)
        leaving = nullptr;
    const bool onScreen = isOnScreen() && isViewLoaded();
    auto keepLeaving = leaving ? leaving->weak_from_this().lock() : nullptr;
    auto keepComing = coming ? coming->weak_from_this().lock() : nullptr;
    UIView* incoming = coming ? coming->view() : nullptr; // loads it (viewDidLoad) when new
    if (onScreen && leaving)
        leaving->beginAppearanceTransition(false, animated);
    if (onScreen && coming)
        coming->beginAppearanceTransition(true, animated);
    if (leaving && leaving->isViewLoaded()) {
        releaseKeyboardFrom(leaving->view());
        leaving->view()->removeFromSuperview();
    }
    if (incoming && container) {
        container->addSubview(incoming);
        incoming->setFrame(container->bounds());
    }
    if (onScreen && leaving)
        leaving->endAppearanceTransition();
    if (onScreen && coming)
        coming->endAppearanceTransition();
    if (onScreen && container)
        giveKeyboardToTopScreen(container->window());
}

void UIViewController::presentViewController(UIViewControllerPtr controller, bool animated,
                                             std::function<void()> completion)
{
    UIViewController* ctx = hierarchyRoot();
    if (!controller || controller->parent_ || controller->presenting_ || controller.get() == ctx) {
        systemLog(QStringLiteral("present: the controller is already shown elsewhere"));
        return;
    }
    if (ctx->presented_ || ctx->pending_) {
        systemLog(QStringLiteral("present: a presentation is already in place"));
        return;
    }
    PendingPresentation p{std::move(controller), animated, std::move(completion)};
    const bool onScreen = ctx->isViewLoaded() && ctx->view_->window() && ctx->appearance_ == Appearance::Appeared;
    if (!onScreen) {
        ctx->pending_ = std::move(p); // performed when ctx has appeared
        return;
    }
    ctx->performPresentation(std::move(p));
}

void UIViewController::performPresentation(PendingPresentation p)
{
    UIWindow* window = view_ ? view_->window() : nullptr;
    if (!window)
        return;
    presented_ = p.controller;
    presented_->presenting_ = this;
    UIView* v = presented_->view();
    window->addSubview(v);
    v->setFrame(window->bounds());
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto keepPresented = presented_;
    beginAppearanceTransition(false, p.animated);
    keepPresented->beginAppearanceTransition(true, p.animated);
    keepPresented->endAppearanceTransition();
    endAppearanceTransition();
    giveKeyboardToTopScreen(window);
    if (p.completion)
        p.completion();
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    UIViewController* top = hierarchyRoot();
    UIViewController* presenter = nullptr;
    if (top->presented_)
        presenter = top;
    else if (top->presenting_)
        presenter = top->presenting_;
    else if (top->pending_) {
        top->pending_.reset();
        return;
    }
    if (!presenter)
        return;
    UIViewControllerPtr gone = presenter->presented_;
    // Anything the dismissed one presents goes with it.
    if (gone->presented_)
        gone->dismissViewControllerAnimated(false);
    gone->pending_.reset();
    gone->beginAppearanceTransition(false, animated);
    presenter->beginAppearanceTransition(true, animated);
    UIWindow* window = gone->view_ ? gone->view_->window() : nullptr;
    if (gone->view_) {
        releaseKeyboardFrom(gone->view_);
        gone->view_->removeFromSuperview();
    }
    presenter->presented_.reset();
    gone->presenting_ = nullptr;
    gone->endAppearanceTransition();
    presenter->endAppearanceTransition();
    giveKeyboardToTopScreen(window);
    releaseLater(gone);
    if (completion)
        completion();
}

std::vector<UIViewController*> UIViewController::childrenForAppearance()
{
    std::vector<UIViewController*> result;
    if (!view_)
        return result;
    for (const auto& c : children_)
        if (c->isViewLoaded() && c->view_->isDescendantOfView(view_) && !c->view_->isHidden())
            result.push_back(c.get());
    return result;
}

void UIViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (isOnScreen())
            return;
        view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        auto keep = weak_from_this().lock();
        viewWillAppear(animated);
    } else {
        if (!isOnScreen())
            return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        auto keep = weak_from_this().lock();
        viewWillDisappear(animated);
    }
    for (UIViewController* c : childrenForAppearance())
        c->beginAppearanceTransition(appearing, animated);
    if (presented_ && !appearing) {
        // A modal on top is already out of view: nothing to forward.
    }
}

void UIViewController::endAppearanceTransition()
{
    auto keep = weak_from_this().lock();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
        for (UIViewController* c : childrenForAppearance())
            c->endAppearanceTransition();
        if (pending_ && appearance_ == Appearance::Appeared && view_ && view_->window()) {
            PendingPresentation p = std::move(*pending_);
            pending_.reset();
            performPresentation(std::move(p));
        }
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
        for (UIViewController* c : childrenForAppearance())
            c->endAppearanceTransition();
    }
}

void UIViewController::setStoryboardScene(std::shared_ptr<UIStoryboard> storyboard, const QString& identifier)
{
    storyboard_ = std::move(storyboard);
    sceneIdentifier_ = identifier;
}

void UIViewController::performSegueWithIdentifier(const QString& identifier, QObject* sender)
{
    if (!storyboard_) {
        systemLog(QStringLiteral("segue \"%1\": the screen comes from no storyboard").arg(identifier));
        return;
    }
    auto segue = storyboard_->makeSegue(identifier, this);
    if (!segue) {
        systemLog(QStringLiteral("segue \"%1\": no such segue from this screen").arg(identifier));
        return;
    }
    auto keep = weak_from_this().lock();
    prepareForSegue(*segue, sender);
    segue->perform(true);
}

void UIStoryboardSegue::perform(bool animated)
{
    if (!source_ || !destination_)
        return;
    switch (kind_) {
    case UIStoryboardSegueKind::Push:
        if (UINavigationController* nav = source_->navigationController()) {
            nav->pushViewController(destination_, animated);
            return;
        }
        [[fallthrough]]; // without a navigation stack a push presents
    case UIStoryboardSegueKind::Modal:
        source_->presentViewController(destination_, animated);
        return;
    case UIStoryboardSegueKind::Custom:
        if (custom_)
            custom_(*this);
        return;
    }
}

} // namespace quovan
