#pragma once
// A view whose subviews scroll: content size, content offset, wheel and
// scroll bars.
#include "platform/ui/UIView.h"

class QScrollBar;

namespace quovan {

class UIScrollView;

class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView* scrollView) {}
};

class UIScrollView : public UIView {
    Q_OBJECT
public:
    explicit UIScrollView(const CGRect& frame = CGRect());

    // Subviews go into the scrolling content.
    void addSubview(UIView* view) override;
    UIView* contentView() const { return content_; }

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(const CGSize& size);
    CGPoint contentOffset() const { return offset_; }
    void setContentOffset(const CGPoint& offset, bool animated = false);
    // Top and bottom insets added to the scrollable range.
    void setContentInset(double top, double bottom);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool paging) { paging_ = paging; }
    void setShowsVerticalScrollIndicator(bool shows);
    void setShowsHorizontalScrollIndicator(bool shows);
    void setDelegate(UIScrollViewDelegate* d) { delegate_ = d; }
    UIScrollViewDelegate* delegate() const { return delegate_; }
    // Scrolls the least so that the rectangle (in content coordinates) is visible.
    void scrollRectToVisible(const CGRect& rect, bool animated = false);
    CGPoint maximumContentOffset() const;

    void layoutSubviews() override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    // Subclasses: the visible area moved.
    virtual void contentOffsetDidChange() {}

private:
    void syncScrollBars();
    UIView* content_;
    QScrollBar* vbar_;
    QScrollBar* hbar_;
    CGSize contentSize_;
    CGPoint offset_;
    double insetTop_ = 0, insetBottom_ = 0;
    bool scrollEnabled_ = true;
    bool paging_ = false;
    bool showV_ = true, showH_ = true;
    UIScrollViewDelegate* delegate_ = nullptr;
};

} // namespace quovan
