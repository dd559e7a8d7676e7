#include "platform/ui/UIImageView.h"
#include "platform/ui/CGContext.h"

namespace quovan {

UIImageView::UIImageView(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(const UIImage& image) : UIView(CGRect(QPointF(0, 0), image.size())), image_(image)
{
    setUserInteractionEnabled(false);
}

void UIImageView::setImage(const UIImage& image)
{
    image_ = image;
    update();
}

void UIImageView::setHighlightedImage(const UIImage& image)
{
    highlightedImage_ = image;
    update();
}

void UIImageView::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    update();
}

UIImage UIImageView::currentImage() const
{
    return highlighted_ && !highlightedImage_.isNull() ? highlightedImage_ : image_;
}

void UIImageView::drawRect(const CGRect& rect)
{
    const UIImage img = currentImage();
    if (img.isNull())
        return;
    QPainter& p = UIGraphicsGetCurrentContext()->painter();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const CGSize s = img.size();
    QRectF target = rect;
    switch (contentMode()) {
    case UIViewContentModeScaleAspectFit:
    case UIViewContentModeScaleAspectFill: {
        const QSizeF fitted = s.scaled(rect.size(), contentMode() == UIViewContentModeScaleAspectFit
                                                        ? Qt::KeepAspectRatio
                                                        : Qt::KeepAspectRatioByExpanding);
        target = QRectF(rect.center().x() - fitted.width() / 2, rect.center().y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
        break;
    }
    case UIViewContentModeCenter:
        target = QRectF(rect.center().x() - s.width() / 2, rect.center().y() - s.height() / 2, s.width(), s.height());
        break;
    default:
        break;
    }
    p.drawImage(target, img.qimage());
}

} // namespace quovan
