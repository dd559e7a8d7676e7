#pragma once
// The base of every view: a QWidget placed by frame (floating-point, in the
// superview's coordinates), with the platform's view calls: subviews,
// autoresizing, layoutSubviews, drawRect, alpha, tags, taps, first
// responder and block animations.
#include "platform/ui/CALayer.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIKitTypes.h"
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace quovan {

class CGContext;
class UIViewController;
class UIWindow;

class UIView : public QWidget {
    Q_OBJECT
public:
    explicit UIView(const CGRect& frame = CGRect());
    ~UIView() override;

    // Geometry.
    CGRect frame() const;
    void setFrame(const CGRect& frame);
    CGRect bounds() const { return CGRect(QPointF(0, 0), frame().size()); }
    CGPoint center() const { return frame().center(); }
    void setCenter(const CGPoint& c);
    CGAffineTransform transform() const { return transform_; }
    // Painted about the layer's anchor point; the widget keeps its geometry
    // (and where it takes clicks).
    void setTransform(const CGAffineTransform& t);

    // Hierarchy. A view added to another becomes its child widget (the
    // superview owns it); removeFromSuperview hands it back to its maker.
    virtual void addSubview(UIView* view);
    void insertSubviewAtIndex(UIView* view, int index);
    void removeFromSuperview();
    void bringSubviewToFront(UIView* view);
    void sendSubviewToBack(UIView* view);
    UIView* superview() const;
    std::vector<UIView*> subviews() const; // back to front
    bool isDescendantOfView(const UIView* view) const;
    UIWindow* window() const; // the window this view is in, or nullptr
    virtual void didMoveToSuperview() {}

    // Appearance.
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& c);
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat a);
    // What is painted now: the values on their way to alpha() and transform()
    // while an animation runs, the same values otherwise.
    CGFloat presentedAlpha() const { return presentedAlpha_; }
    CGAffineTransform presentedTransform() const { return presentedTransform_; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    UIView* viewWithTag(int tag); // this view or a descendant
    bool isUserInteractionEnabled() const { return interaction_; }
    void setUserInteractionEnabled(bool enabled);
    void setClipsToBounds(bool clips) { clips_ = clips; }
    bool clipsToBounds() const { return clips_; }
    unsigned autoresizingMask() const { return autoresizing_; }
    void setAutoresizingMask(unsigned mask) { autoresizing_ = mask; }
    int contentMode() const { return contentMode_; }
    void setContentMode(int mode)
    {
        contentMode_ = mode;
        update();
    }
    CALayer* layer() { return &layer_; }

    // Layout and drawing.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    // Inside layoutIfNeeded (the layout's own changes need no further pass).
    bool isLayingOut() const { return layingOut_ > 0; }
    virtual void drawRect(const CGRect& rect) {}
    void setNeedsDisplay() { update(); }
    virtual CGSize sizeThatFits(const CGSize& size) const;
    void sizeToFit();

    CGPoint convertPointToView(const CGPoint& p, const UIView* view) const; // nullptr: window coordinates
    CGPoint convertPointFromView(const CGPoint& p, const UIView* view) const;
    CGRect convertRectToView(const CGRect& r, const UIView* view) const;
    CGRect convertRectFromView(const CGRect& r, const UIView* view) const;

    // Taps: each handler gets the point in this view's coordinates.
    void addTapGestureRecognizer(std::function<void(CGPoint)> handler);
    void removeTapGestureRecognizers() { tapHandlers_.clear(); }

    // First responder (text input, copy targets).
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static UIView* currentFirstResponder();
    // The edit menu's Copy.
    virtual bool canPerformCopy() const { return false; }
    virtual void copy() {}

    // The view controller whose view this is (or nullptr), and the nearest one up the tree.
    UIViewController* owningViewController() const { return owner_; }
    UIViewController* nearestViewController() const;
    void setOwningViewController(UIViewController* vc) { owner_ = vc; }

    // Block animations: the block sets the final values at once; alpha and
    // transform changes made in it are painted on their way there over the
    // duration (after the delay). The completion runs once the duration (and
    // delay) has passed, or on the next pass of the event loop when
    // animations are off (the default on the offscreen platform), always in
    // the order the animations began.
    static void animateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool finished)> completion = {});
    static void animateWithDuration(double duration, double delay, unsigned options,
                                    std::function<void()> animations,
                                    std::function<void(bool finished)> completion);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // The older begin/commit form.
    static void beginAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationDidStopHandler(std::function<void(bool finished)> handler);
    static void commitAnimations();
    // Runs a completion as an animation of that length would (queued behind
    // earlier ones when animations are off).
    static void runAfterAnimation(double seconds, std::function<void(bool finished)> completion);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    // Paints background, corner radius and border (the layer); subclasses that
    // paint themselves call it first.
    void paintBackground(QPainter& painter);

private:
    void applyAutoresizing(const QSize& oldSize, const QSize& newSize);
    static void layoutPendingViews();
    void setPresented(CGFloat alpha, const CGAffineTransform& transform);

    CGRect frame_;
    QColor background_ = Qt::transparent;
    CGFloat alpha_ = 1;
    bool hidden_ = false;
    int tag_ = 0;
    bool interaction_ = true;
    bool clips_ = false;
    unsigned autoresizing_ = 0;
    int contentMode_ = 0;
    CGAffineTransform transform_;
    CGFloat presentedAlpha_ = 1;
    CGAffineTransform presentedTransform_;
    QPointer<class UIInterpolatedValue> alphaAnimation_, transformAnimation_;
    CALayer layer_;
    std::vector<std::function<void(CGPoint)>> tapHandlers_;
    std::optional<QPointF> pressAt_;
    UIViewController* owner_ = nullptr;
    bool layoutPending_ = false;
    int layingOut_ = 0;
};

} // namespace quovan
