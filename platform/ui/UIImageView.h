#pragma once
// Shows an image (or its highlighted image while highlighted).
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

namespace quovan {

class UIImageView : public UIView {
    Q_OBJECT
public:
    explicit UIImageView(const CGRect& frame = CGRect());
    explicit UIImageView(const UIImage& image);

    UIImage image() const { return image_; }
    void setImage(const UIImage& image);
    UIImage highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const UIImage& image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The image painted now (null when none).
    UIImage currentImage() const;
    CGSize sizeThatFits(const CGSize& size) const override { return image_.size(); }

protected:
    void drawRect(const CGRect& rect) override;

private:
    UIImage image_, highlightedImage_;
    bool highlighted_ = false;
};

} // namespace quovan
