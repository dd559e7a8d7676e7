#pragma once
// A spinning activity indicator.
#include "platform/ui/UIView.h"
#include <QTimer>

namespace quovan {

enum UIActivityIndicatorViewStyle : int {
    UIActivityIndicatorViewStyleWhiteLarge = 0,
    UIActivityIndicatorViewStyleWhite = 1,
    UIActivityIndicatorViewStyleGray = 2,
};

class UIActivityIndicatorView : public UIView {
    Q_OBJECT
public:
    explicit UIActivityIndicatorView(int style = UIActivityIndicatorViewStyleGray);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_.isActive(); }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    void setColor(const QColor& c) { color_ = c; update(); }
    int style() const { return style_; }

protected:
    void drawRect(const CGRect& rect) override;

private:
    int style_;
    QColor color_;
    QTimer timer_;
    int step_ = 0;
    bool hidesWhenStopped_ = true;
};

} // namespace quovan
