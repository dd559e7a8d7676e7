#pragma once
// The bar on top of a navigation stack: back button, left items, title, right items.
#include "platform/ui/UIBarButtonItemView.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

namespace quovan {

class UINavigationBar : public UIView {
    Q_OBJECT
public:
    UINavigationBar();
    static constexpr double height = 44;

    // What the bar shows; backTitle empty = no back button. The item's
    // buttons perform their segues on owner, the screen the item belongs to
    // (nullptr: the controller nearest to the bar).
    void showItem(UINavigationItem* item, const QString& title, const QString& backTitle,
                  std::function<void()> onBack, UIViewController* owner = nullptr);
    QString titleText() const { return title_; }
    // The title as drawn: its font (shrunk to fit, down to 70 %) and its
    // text (cut with an ellipsis only below that).
    UIFont titleFont() const;
    QString shownTitle() const;
    // The view of the item with that shown text (back button included), for taps; nullptr when absent.
    UIBarButtonItemView* buttonWithText(const QString& text) const;
    UIBarButtonItemView* backButton() const { return back_; }
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor& c);
    void setBarTintColor(const QColor& c) { setBackgroundColor(c); }

    void layoutSubviews() override;

protected:
    void drawRect(const CGRect& rect) override;

private:
    void clearButtons();
    QRectF titleArea() const;
    QString title_;
    QPointer<UIView> titleView_;
    UIBarButtonItemView* back_ = nullptr;
    std::vector<UIBarButtonItemView*> left_, right_;
    QColor tint_;
};

} // namespace quovan
