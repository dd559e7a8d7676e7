#include "platform/ui/UIFont.h"
#include <QFontMetricsF>
#include <cmath>

namespace quovan {
namespace {
QString systemFamily() { return QStringLiteral("DejaVu Sans"); }
}

UIFont::UIFont() : QFont(systemFontOfSize(17)) {}

UIFont UIFont::systemFontOfSize(double size)
{
    QFont f(systemFamily());
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return UIFont(f);
}

UIFont UIFont::boldSystemFontOfSize(double size)
{
    QFont f = systemFontOfSize(size);
    f.setBold(true);
    return UIFont(f);
}

UIFont UIFont::fontWithName(const QString& name, double size)
{
    return name.contains(QLatin1String("Bold"), Qt::CaseInsensitive) ? boldSystemFontOfSize(size)
                                                                      : systemFontOfSize(size);
}

double UIFont::lineHeight() const { return QFontMetricsF(*this).height(); }

} // namespace quovan
