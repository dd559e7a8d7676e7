#include "platform/ui/UIView.h"
#include "platform/ui/CGContext.h"
#include "platform/ui/UIInterpolatedValue.h"
#include "platform/ui/UIViewPaintEffect.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace quovan {
namespace {

QPointer<UIView> firstResponder;

QRect pixelRect(const CGRect& r)
{
    const int left = int(std::lround(r.left())), top = int(std::lround(r.top()));
    const int right = int(std::lround(r.left() + std::max(0.0, r.width())));
    const int bottom = int(std::lround(r.top() + std::max(0.0, r.height())));
    return QRect(left, top, right - left, bottom - top);
}

std::optional<bool> animationsOverride;

struct PendingAnimation {
    double duration = 0.2;
    double delay = 0;
    std::function<void(bool)> didStop;
};
std::vector<PendingAnimation> openAnimations;

// The animation blocks being run (innermost last): property changes made
// inside them are animated with the innermost one's timing.
struct BlockTiming {
    double duration = 0;
    double delay = 0;
};
std::vector<BlockTiming> runningBlocks;

std::optional<BlockTiming> currentTiming()
{
    if (!runningBlocks.empty())
        return runningBlocks.back();
    if (!openAnimations.empty())
        return BlockTiming{openAnimations.back().duration, openAnimations.back().delay};
    return std::nullopt;
}

QTransform lerp(const QTransform& a, const QTransform& b, double t)
{
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m13(), b.m13()), mix(a.m21(), b.m21()),
                      mix(a.m22(), b.m22()), mix(a.m23(), b.m23()), mix(a.m31(), b.m31()), mix(a.m32(), b.m32()),
                      mix(a.m33(), b.m33()));
}

class PendingCompletion : public QObject {
public:
    PendingCompletion(QObject* parent, std::function<void(bool)> f) : QObject(parent), completion(std::move(f)) {}
    std::function<void(bool)> completion;
};

void runCompletion(double seconds, std::function<void(bool)> completion)
{
    if (!completion)
        return;
    QObject* app = QCoreApplication::instance();
    if (!app) {
        completion(true);
        return;
    }
    // The completion lives in an object of its own: at shutdown it goes with
    // the application's children, not inside Qt's posted-event lock.
    auto* pending = new PendingCompletion(app, std::move(completion));
    auto run = [pending]() {
        auto f = std::move(pending->completion);
        pending->deleteLater();
        if (f)
            f(true);
    };
    if (!UIView::areAnimationsEnabled() || seconds <= 0)
        QMetaObject::invokeMethod(pending, run, Qt::QueuedConnection);
    else
        QTimer::singleShot(int(std::lround(seconds * 1000)), pending, run);
}

} // namespace

UIView::UIView(const CGRect& frame) : layer_(this)
{
    setAttribute(Qt::WA_NoSystemBackground, true);
    setFrame(frame);
}

UIView::~UIView()
{
    if (owner_)
        owner_->viewWillBeDestroyed(this);
}

CGRect UIView::frame() const
{
    return pixelRect(frame_) == geometry() ? frame_ : CGRect(geometry());
}

void UIView::setFrame(const CGRect& f)
{
    frame_ = CGRect(f.x(), f.y(), std::max(0.0, f.width()), std::max(0.0, f.height()));
    setGeometry(pixelRect(frame_));
}

void UIView::setCenter(const CGPoint& c)
{
    CGRect f = frame();
    f.moveCenter(c);
    setFrame(f);
}

void UIView::addSubview(UIView* view)
{
    if (!view || view == this)
        return;
    const CGRect f = view->frame();
    if (view->parentWidget() != this)
        view->setParent(this);
    view->setFrame(f);
    view->raise();
    if (!view->hidden_)
        view->show();
    view->didMoveToSuperview();
}

void UIView::insertSubviewAtIndex(UIView* view, int index)
{
    addSubview(view);
    const auto views = subviews();
    if (index >= 0 && index < int(views.size()) && views[size_t(index)] != view)
        view->stackUnder(views[size_t(index)]);
}

void UIView::removeFromSuperview()
{
    if (!parentWidget())
        return;
    if (firstResponder && (firstResponder == this || isAncestorOf(firstResponder)))
        firstResponder->resignFirstResponder();
    const CGRect f = frame();
    hide();
    setParent(nullptr);
    frame_ = f;
    setGeometry(pixelRect(f));
    didMoveToSuperview();
}

void UIView::bringSubviewToFront(UIView* view)
{
    if (view && view->parentWidget() == this)
        view->raise();
}

void UIView::sendSubviewToBack(UIView* view)
{
    if (view && view->parentWidget() == this)
        view->lower();
}

UIView* UIView::superview() const { return qobject_cast<UIView*>(parentWidget()); }

std::vector<UIView*> UIView::subviews() const
{
    std::vector<UIView*> result;
    for (QObject* child : children())
        if (auto* v = qobject_cast<UIView*>(child); v && !v->isWindow())
            result.push_back(v);
    return result;
}

bool UIView::isDescendantOfView(const UIView* view) const
{
    return view && (view == this || view->isAncestorOf(this));
}

UIWindow* UIView::window() const { return qobject_cast<UIWindow*>(QWidget::window()); }

void UIView::setBackgroundColor(const QColor& c)
{
    background_ = c;
    update();
}

void UIView::setAlpha(CGFloat a)
{
    alpha_ = std::isnan(a) ? 1.0 : std::clamp(a, 0.0, 1.0);
    if (alphaAnimation_)
        alphaAnimation_->stop();
    const auto timing = currentTiming();
    if (timing && areAnimationsEnabled() && isVisible() && presentedAlpha_ != alpha_) {
        QPointer<UIView> self(this);
        alphaAnimation_ = UIInterpolatedValue::animate(this, presentedAlpha_, alpha_, timing->duration, timing->delay,
                                                       [self](double v) {
                                                           if (self)
                                                               self->setPresented(v, self->presentedTransform_);
                                                       });
        if (alphaAnimation_)
            return;
    }
    setPresented(alpha_, presentedTransform_);
}

void UIView::setTransform(const CGAffineTransform& t)
{
    transform_ = t;
    if (transformAnimation_)
        transformAnimation_->stop();
    const auto timing = currentTiming();
    if (timing && areAnimationsEnabled() && isVisible() && presentedTransform_ != t) {
        QPointer<UIView> self(this);
        const QTransform from = presentedTransform_;
        transformAnimation_ = UIInterpolatedValue::animate(this, 0, 1, timing->duration, timing->delay,
                                                           [self, from, t](double k) {
                                                               if (self)
                                                                   self->setPresented(self->presentedAlpha_, lerp(from, t, k));
                                                           });
        if (transformAnimation_)
            return;
    }
    setPresented(presentedAlpha_, t);
}

void UIView::setPresented(CGFloat alpha, const CGAffineTransform& transform)
{
    presentedAlpha_ = alpha;
    presentedTransform_ = transform;
    if (presentedAlpha_ >= 1 && presentedTransform_.isIdentity()) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<UIViewPaintEffect*>(graphicsEffect());
    if (!effect) {
        effect = new UIViewPaintEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(presentedAlpha_);
    effect->setTransform(presentedTransform_, layer_.anchorPoint());
}

void UIView::setHidden(bool hidden)
{
    hidden_ = hidden;
    if (hidden)
        hide();
    else if (parentWidget() || isWindow())
        show();
}

UIView* UIView::viewWithTag(int tag)
{
    if (tag_ == tag)
        return this;
    for (UIView* v : subviews())
        if (UIView* found = v->viewWithTag(tag))
            return found;
    return nullptr;
}

void UIView::setUserInteractionEnabled(bool enabled)
{
    interaction_ = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

namespace {
// Views waiting for their layout, in the order they asked. One queued pass
// lays them all out: it was posted with the first request, ahead of the
// repaint the change asks for, so the next frame shows every new layout.
std::vector<QPointer<UIView>>& pendingLayouts()
{
    static std::vector<QPointer<UIView>> list;
    return list;
}
bool layoutPassPosted = false;
} // namespace

void UIView::setNeedsLayout()
{
    if (layoutPending_)
        return;
    layoutPending_ = true;
    pendingLayouts().emplace_back(this);
    if (!layoutPassPosted) {
        layoutPassPosted = true;
        QMetaObject::invokeMethod(qApp, &UIView::layoutPendingViews, Qt::QueuedConnection);
    }
}

void UIView::layoutPendingViews()
{
    layoutPassPosted = false;
    // Layouts that ask for more are run in the same pass, a few rounds deep;
    // a view that keeps asking waits for the next pass.
    for (int round = 0; round < 4 && !pendingLayouts().empty(); ++round) {
        const std::vector<QPointer<UIView>> batch = std::exchange(pendingLayouts(), {});
        for (const QPointer<UIView>& v : batch)
            if (v && v->layoutPending_)
                v->layoutIfNeeded();
    }
    if (!pendingLayouts().empty() && !layoutPassPosted) {
        layoutPassPosted = true;
        QMetaObject::invokeMethod(qApp, &UIView::layoutPendingViews, Qt::QueuedConnection);
    }
}

void UIView::layoutIfNeeded()
{
    layoutPending_ = false;
    ++layingOut_;
    if (owner_)
        owner_->viewWillLayoutSubviews();
    layoutSubviews();
    if (owner_)
        owner_->viewDidLayoutSubviews();
    --layingOut_;
}

CGSize UIView::sizeThatFits(const CGSize&) const { return frame().size(); }

void UIView::sizeToFit()
{
    const CGSize s = sizeThatFits(frame().size());
    CGRect f = frame();
    f.setSize(s);
    setFrame(f);
}

namespace {
// The view's origin in its window, from the exact (fractional) frames.
QPointF originInWindow(const QWidget* w)
{
    QPointF at;
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        const auto* v = qobject_cast<const UIView*>(w);
        at += v ? v->frame().topLeft() : QPointF(w->pos());
    }
    return at;
}
} // namespace

CGPoint UIView::convertPointToView(const CGPoint& p, const UIView* view) const
{
    const QPointF inWindow = originInWindow(this) + p;
    return view ? inWindow - originInWindow(view) : inWindow;
}

CGPoint UIView::convertPointFromView(const CGPoint& p, const UIView* view) const
{
    const QPointF inWindow = view ? view->convertPointToView(p, nullptr) : p;
    return inWindow - originInWindow(this);
}

CGRect UIView::convertRectToView(const CGRect& r, const UIView* view) const
{
    return CGRect(convertPointToView(r.topLeft(), view), r.size());
}

CGRect UIView::convertRectFromView(const CGRect& r, const UIView* view) const
{
    return CGRect(convertPointFromView(r.topLeft(), view), r.size());
}

void UIView::addTapGestureRecognizer(std::function<void(CGPoint)> handler)
{
    if (handler)
        tapHandlers_.push_back(std::move(handler));
}

bool UIView::becomeFirstResponder()
{
    if (!canBecomeFirstResponder())
        return false;
    if (firstResponder == this)
        return true;
    if (firstResponder && !firstResponder->resignFirstResponder())
        return false;
    firstResponder = this;
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool UIView::resignFirstResponder()
{
    if (firstResponder == this)
        firstResponder = nullptr;
    return true;
}

bool UIView::isFirstResponder() const { return firstResponder == this; }
UIView* UIView::currentFirstResponder() { return firstResponder; }

UIViewController* UIView::nearestViewController() const
{
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (auto* v = qobject_cast<const UIView*>(w); v && v->owner_)
            return v->owner_;
    return nullptr;
}

void UIView::paintBackground(QPainter& painter)
{
    const QRectF r = QRectF(rect());
    const double radius = layer_.cornerRadius();
    const double border = layer_.borderWidth();
    if (radius <= 0 && border <= 0) {
        if (background_.alpha() > 0)
            painter.fillRect(r, background_);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    const QRectF inner = r.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    path.addRoundedRect(inner, radius, radius);
    if (background_.alpha() > 0)
        painter.fillPath(path, background_);
    if (border > 0)
        painter.strokePath(path, QPen(layer_.borderColor(), border));
}

void UIView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBackground(painter);
    CGContext context(painter);
    UIGraphicsPushContext(&context);
    drawRect(bounds());
    UIGraphicsPopContext();
}

void UIView::applyAutoresizing(const QSize& oldSize, const QSize& newSize)
{
    const double dw = newSize.width() - oldSize.width();
    const double dh = newSize.height() - oldSize.height();
    if (dw == 0 && dh == 0)
        return;
    // Spreads one axis' change over the flexible parts in proportion to their sizes.
    auto spread = [](double delta, double total, bool flexA, double a, bool flexB, double b, bool flexC, double c,
                     double& outA, double& outB) {
        const double sum = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
        const int count = int(flexA) + int(flexB) + int(flexC);
        outA = 0;
        outB = 0;
        if (count == 0)
            return;
        auto share = [&](bool flex, double part) {
            if (!flex)
                return 0.0;
            return sum > 0 ? delta * part / sum : delta / count;
        };
        outA = share(flexA, a);
        outB = share(flexB, b);
        (void)total;
    };
    for (UIView* v : subviews()) {
        const unsigned m = v->autoresizing_;
        if (!m)
            continue;
        CGRect f = v->frame();
        double moveX, growW, moveY, growH;
        spread(dw, oldSize.width(), m & UIViewAutoresizingFlexibleLeftMargin, f.left(),
               m & UIViewAutoresizingFlexibleWidth, f.width(), m & UIViewAutoresizingFlexibleRightMargin,
               oldSize.width() - f.right(), moveX, growW);
        spread(dh, oldSize.height(), m & UIViewAutoresizingFlexibleTopMargin, f.top(),
               m & UIViewAutoresizingFlexibleHeight, f.height(), m & UIViewAutoresizingFlexibleBottomMargin,
               oldSize.height() - f.bottom(), moveY, growH);
        v->setFrame(CGRect(f.x() + moveX, f.y() + moveY, f.width() + growW, f.height() + growH));
    }
}

void UIView::resizeEvent(QResizeEvent* event)
{
    if (event->oldSize().isValid() && event->oldSize().width() >= 0)
        applyAutoresizing(event->oldSize(), event->size());
    layoutIfNeeded();
}

void UIView::mousePressEvent(QMouseEvent* event)
{
    if (tapHandlers_.empty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressAt_ = event->position();
    event->accept();
}

void UIView::mouseReleaseEvent(QMouseEvent* event)
{
    if (tapHandlers_.empty() || !pressAt_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF at = event->position();
    const bool tap = (at - *pressAt_).manhattanLength() < 12 && rect().contains(at.toPoint());
    pressAt_.reset();
    event->accept();
    if (!tap)
        return;
    const auto handlers = tapHandlers_; // a handler may remove the view
    QPointer<UIView> self(this);
    for (const auto& h : handlers) {
        if (!self)
            break;
        h(at);
    }
}

bool UIView::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange && !parentWidget() && firstResponder == this)
        firstResponder = nullptr;
    return QWidget::event(e);
}

// Animations.

bool UIView::areAnimationsEnabled()
{
    if (animationsOverride)
        return *animationsOverride;
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void UIView::setAnimationsEnabled(bool enabled) { animationsOverride = enabled; }

void UIView::animateWithDuration(double duration, std::function<void()> animations,
                                 std::function<void(bool)> completion)
{
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, unsigned, std::function<void()> animations,
                                 std::function<void(bool)> completion)
{
    if (animations) {
        runningBlocks.push_back(BlockTiming{std::max(0.0, duration), std::max(0.0, delay)});
        animations();
        runningBlocks.pop_back();
    }
    runCompletion(std::max(0.0, duration) + std::max(0.0, delay), std::move(completion));
}

void UIView::runAfterAnimation(double seconds, std::function<void(bool)> completion)
{
    runCompletion(std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0, std::move(completion));
}

void UIView::beginAnimations() { openAnimations.push_back(PendingAnimation{}); }

void UIView::setAnimationDuration(double seconds)
{
    if (!openAnimations.empty())
        openAnimations.back().duration = seconds;
}

void UIView::setAnimationDelay(double seconds)
{
    if (!openAnimations.empty())
        openAnimations.back().delay = seconds;
}

void UIView::setAnimationDidStopHandler(std::function<void(bool)> handler)
{
    if (!openAnimations.empty())
        openAnimations.back().didStop = std::move(handler);
}

void UIView::commitAnimations()
{
    if (openAnimations.empty())
        return;
    PendingAnimation a = std::move(openAnimations.back());
    openAnimations.pop_back();
    runCompletion(std::max(0.0, a.duration) + std::max(0.0, a.delay), std::move(a.didStop));
}

} // namespace quovan
