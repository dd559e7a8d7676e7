#pragma once
// Colours by component (0...1) and the platform's named colours.
#include <QColor>

namespace quovan {

class UIColor : public QColor {
public:
    UIColor() = default;
    UIColor(const QColor& c) : QColor(c) {}
    static UIColor colorWithRed(double red, double green, double blue, double alpha);
    static UIColor colorWithWhite(double white, double alpha);

    static UIColor blackColor() { return colorWithWhite(0, 1); }
    static UIColor darkGrayColor() { return colorWithWhite(1.0 / 3.0, 1); }
    static UIColor grayColor() { return colorWithWhite(0.5, 1); }
    static UIColor lightGrayColor() { return colorWithWhite(2.0 / 3.0, 1); }
    static UIColor whiteColor() { return colorWithWhite(1, 1); }
    static UIColor clearColor() { return colorWithWhite(0, 0); }
    static UIColor redColor() { return colorWithRed(1, 0, 0, 1); }
    static UIColor greenColor() { return colorWithRed(0, 1, 0, 1); }
    static UIColor blueColor() { return colorWithRed(0, 0, 1, 1); }
    static UIColor orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
    static UIColor yellowColor() { return colorWithRed(1, 1, 0, 1); }
    // The layer's own accents: a modern tint and the grouped-table background.
    static UIColor tintColor() { return colorWithRed(0, 122 / 255.0, 1, 1); }
    static UIColor groupTableViewBackgroundColor() { return colorWithRed(0.94, 0.94, 0.96, 1); }
    static UIColor separatorColor() { return colorWithRed(0.78, 0.78, 0.8, 1); }

    UIColor colorWithAlphaComponent(double alpha) const;
    bool isClear() const { return alpha() == 0; }
};

} // namespace quovan
