#pragma once
// A popover: an overlay over the window's first subview that draws a black
// box with curved corners and an arrow pointing at a point of some view,
// shows content in the box, zooms in from the arrow's tip and shrinks away
// when dismissed. A tap outside the content dismisses it; a tap on one of its
// items is reported. Besides a ready-made content view it builds content from
// a text, strings or views, each optionally under a title, and can replace its
// items by a status decoration.
//
// Once dismissed it leaves its superview, tells its delegate and deletes
// itself on the next event-loop pass (hold it in a QPointer).
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIImage.h"
#include "toolkit/ui/VazOverlayView.h"
#include <QStringList>
#include <memory>
#include <vector>

namespace quovan {

class VazPopoverView;

class VazPopoverViewDelegate {
public:
    virtual ~VazPopoverViewDelegate() = default;
    virtual void popoverViewDidSelectItemAtIndex(VazPopoverView* popover, int index) {}
    virtual void popoverViewDidDismiss(VazPopoverView* popover) {}
};

class VazPopoverView : public VazOverlayView {
    Q_OBJECT
public:
    static constexpr double showDuration = 0.2;
    static constexpr double settleDuration = 0.08;
    static constexpr double dismissDuration = 0.3;

    using Delegate = std::shared_ptr<VazPopoverViewDelegate>;

    explicit VazPopoverView(const CGRect& frame = CGRect());
    ~VazPopoverView() override;

    // Each makes a popover, shows it and then sets the delegate.
    static VazPopoverView* showPopoverAtPoint(CGPoint point, UIView* view, const QString& text, Delegate delegate);
    static VazPopoverView* showPopoverAtPoint(CGPoint point, UIView* view, const QString& title, const QString& text,
                                              Delegate delegate);
    static VazPopoverView* showPopoverAtPoint(CGPoint point, UIView* view, const std::vector<UIView*>& views, Delegate delegate);
    static VazPopoverView* showPopoverAtPoint(CGPoint point, UIView* view, const QString& title,
                                              const std::vector<UIView*>& views, Delegate delegate);
    static VazPopoverView* showPopoverAtPoint(CGPoint point, UIView* view, const QStringList& strings, Delegate delegate);
    static VazPopoverView* showPopoverAtPoint(CGPoint point, UIView* view, const QString& title, const QStringList& strings,
                                              Delegate delegate);
    static VazPopoverView* showPopoverAtPoint(CGPoint point, UIView* view, const QString& title, UIView* content,
                                              Delegate delegate);
    static VazPopoverView* showPopoverAtPoint(CGPoint point, UIView* view, UIView* content, Delegate delegate);

    void showAtPoint(CGPoint point, UIView* view, const QString& text);
    void showAtPoint(CGPoint point, UIView* view, const QString& title, const QString& text);
    void showAtPoint(CGPoint point, UIView* view, const QStringList& strings);
    void showAtPoint(CGPoint point, UIView* view, const QString& title, const QStringList& strings);
    void showAtPoint(CGPoint point, UIView* view, const QString& title, UIView* content);
    void showAtPoint(CGPoint point, UIView* view, const std::vector<UIView*>& views);
    void showAtPoint(CGPoint point, UIView* view, const QString& title, const std::vector<UIView*>& views);
    void showAtPoint(CGPoint point, UIView* view, UIView* content);

    // Places the popover again for a new point (fading in again).
    void layoutAtPoint(CGPoint point, UIView* view);
    void animateRotationToNewPoint(CGPoint point, UIView* view, double duration);

    void showActivityIndicatorWithMessage(const QString& message);
    void hideActivityIndicatorWithMessage(const QString& message);
    void showImage(const UIImage& image, const QString& message);
    void showError();
    void showSuccess();

    // Shrinks away, leaves its superview, then tells the delegate (once).
    void dismiss();
    bool isDismissing() const { return dismissing_; }
    // What a tap at that point (in the popover's coordinates) does.
    void tapped(CGPoint at);

    Delegate delegate() const { return delegate_; }
    void setDelegate(Delegate d) { delegate_ = std::move(d); }
    UIView* contentView() const { return contentView_; }
    UIView* titleView() const { return titleView_; }
    const std::vector<UIView*>& subviewsArray() const { return subviewsArray_; }
    CGRect boxFrame() const { return boxFrame_; }
    CGPoint arrowPoint() const { return arrowPoint_; }
    bool isAbove() const { return above_; }
    const std::vector<CGRect>& dividerRects() const { return dividerRects_; }
    bool showDividerRects() const { return showDividerRects_; }
    UIView* parentView() const { return parentView_; }
    UIActivityIndicatorView* activityIndicator() const { return activityIndicator_; }

    // The item grey of the text forms.
    static QColor itemColor();

protected:
    void drawRect(const CGRect& rect) override;
    void escapePressed() override { dismiss(); }
    void coveredViewDidResize(const CGSize& oldSize) override;

private:
    UIView* stackViews(const std::vector<UIView*>& views, const QString* title);
    UIView* textLabel(const QString& text) const;
    std::vector<UIView*> stringLabels(const QStringList& strings) const;
    void place(CGPoint point, UIView* view);
    void fadeItems(double duration);
    // An image view faded and grown in at frame after the items fade out,
    // each over the given time; the message (when not null) into the title.
    void decorate(const UIImage& image, const CGRect& frame, const QString& message, double seconds);
    void showStatusIcon(const QString& name);
    void finishDismissal();

    CGRect boxFrame_;
    CGPoint arrowPoint_;
    bool above_ = false;
    Delegate delegate_;
    QPointer<UIView> parentView_;
    std::vector<UIView*> subviewsArray_;
    std::vector<CGRect> dividerRects_;
    QPointer<UIView> contentView_;
    QPointer<UIView> titleView_;
    QPointer<UIActivityIndicatorView> activityIndicator_;
    bool showDividerRects_ = true;
    bool dismissing_ = false;
    bool dismissed_ = false;
};

} // namespace quovan
