#pragma once
// Fonts in points (one point = one logical pixel). Platform family names map
// onto DejaVu, the desktop's font here.
#include <QFont>
#include <QString>

namespace quovan {

class UIFont : public QFont {
public:
    UIFont();
    UIFont(const QFont& f) : QFont(f) {}
    static UIFont systemFontOfSize(double size);
    static UIFont boldSystemFontOfSize(double size);
    // "Helvetica-Bold", "HelveticaNeue", "Helvetica Neue" ...: any "Bold" in the
    // name gives the bold face; the family is always the system one.
    static UIFont fontWithName(const QString& name, double size);
    double pointSize() const { return pixelSize() > 0 ? pixelSize() : QFont::pointSizeF(); }
    double lineHeight() const;
};

} // namespace quovan
