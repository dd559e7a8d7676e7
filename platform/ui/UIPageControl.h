#pragma once
// A row of page dots; a tap left or right of the current dot moves one page
// and sends ValueChanged; setting the page by code sends nothing.
#include "platform/ui/UIControl.h"

namespace quovan {

class UIPageControl : public UIControl {
    Q_OBJECT
public:
    explicit UIPageControl(const CGRect& frame = CGRect(0, 0, 320, 37));
    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesSingle_; }
    void setHidesForSinglePage(bool hides);
    void setPageIndicatorTintColor(const QColor& c) { dot_ = c; update(); }
    void setCurrentPageIndicatorTintColor(const QColor& c) { currentDot_ = c; update(); }
    QColor pageIndicatorTintColor() const { return dot_; }
    QColor currentPageIndicatorTintColor() const { return currentDot_; }
    CGRect rectForDot(int page) const;

protected:
    void drawRect(const CGRect& rect) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int pages_ = 0, current_ = 0;
    bool hidesSingle_ = false;
    QColor dot_, currentDot_;
};

} // namespace quovan
