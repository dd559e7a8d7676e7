#pragma once
// An image in points. Named images come from the application's resources;
// a "name@2x.png" file serves "name.png" at twice the pixel density.
#include "platform/ui/UIKitTypes.h"
#include <QImage>
#include <QString>

namespace quovan {

class UIImage {
public:
    UIImage() = default; // the null image (nil)
    explicit UIImage(const QImage& image, double scale = 1.0) : image_(image), scale_(scale) {}

    // The null image when no resource of that name exists or it is not an image.
    static UIImage imageNamed(const QString& name);

    bool isNull() const { return image_.isNull(); }
    explicit operator bool() const { return !isNull(); }
    CGSize size() const; // in points
    double scale() const { return scale_; }
    const QImage& qimage() const { return image_; }
    friend bool operator==(const UIImage& a, const UIImage& b) { return a.image_ == b.image_ && a.scale_ == b.scale_; }

private:
    QImage image_;
    double scale_ = 1.0;
};

} // namespace quovan
