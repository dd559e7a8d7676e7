#include "platform/ui/UIColor.h"
#include <algorithm>

namespace quovan {

UIColor UIColor::colorWithRed(double red, double green, double blue, double alpha)
{
    auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return UIColor(QColor::fromRgbF(float(c(red)), float(c(green)), float(c(blue)), float(c(alpha))));
}

UIColor UIColor::colorWithWhite(double white, double alpha) { return colorWithRed(white, white, white, alpha); }

UIColor UIColor::colorWithAlphaComponent(double a) const
{
    QColor copy(*this);
    copy.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return UIColor(copy);
}

} // namespace quovan
