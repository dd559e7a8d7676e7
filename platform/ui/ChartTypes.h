#pragma once
// Value types of the chart component: ranges in data units, text and line
// styles, the component's named colours and the anchors of a rectangle.
#include <QColor>
#include <QString>

namespace quovan {

// A range of data values: location and length (the end is location + length).
// A length of zero or below draws nothing along that axis.
struct ChartPlotRange {
    double location = 0;
    double length = 0;
    static ChartPlotRange make(double location, double length) { return ChartPlotRange{location, length}; }
    double end() const { return location + length; }
    bool isDrawable() const { return length > 0; }
    bool contains(double v) const { return v >= location && v <= end(); }
    friend bool operator==(const ChartPlotRange&, const ChartPlotRange&) = default;
};

struct ChartTextStyle {
    QColor color = Qt::black;
    QString fontName = QStringLiteral("Helvetica");
    double fontSize = 12;
};

struct ChartLineStyle {
    QColor color = Qt::black;
    double lineWidth = 1;
};

// The component's named colours.
struct ChartColor {
    static QColor redColor() { return QColor::fromRgbF(1, 0, 0); }
    static QColor greenColor() { return QColor::fromRgbF(0, 1, 0); }
    static QColor blueColor() { return QColor::fromRgbF(0, 0, 1); }
    static QColor whiteColor() { return QColor::fromRgbF(1, 1, 1); }
    static QColor blackColor() { return QColor::fromRgbF(0, 0, 0); }
    static QColor lightGrayColor() { return QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3); }
    static QColor grayColor() { return QColor::fromRgbF(0.5, 0.5, 0.5); }
    static QColor colorWithGenericGray(double gray) { return QColor::fromRgbF(float(gray), float(gray), float(gray)); }
};

enum ChartRectAnchor : int {
    ChartRectAnchorBottomLeft = 0,
    ChartRectAnchorBottom = 1,
    ChartRectAnchorBottomRight = 2,
    ChartRectAnchorLeft = 3,
    ChartRectAnchorRight = 4,
    ChartRectAnchorTopLeft = 5,
    ChartRectAnchorTop = 6,
    ChartRectAnchorTopRight = 7,
    ChartRectAnchorCenter = 8,
};

enum ChartAxisLabelingPolicy : int {
    ChartAxisLabelingPolicyNone = 0,          // only the labels and ticks given
    ChartAxisLabelingPolicyLocationsProvided = 1,
    ChartAxisLabelingPolicyFixedInterval = 2,
    ChartAxisLabelingPolicyAutomatic = 3,
};

enum ChartBarPlotField : unsigned {
    ChartBarPlotFieldBarLocation = 0,
    ChartBarPlotFieldBarTip = 1,
    ChartBarPlotFieldBarBase = 2,
};

// Paddings of a layer, in points.
struct ChartPaddings {
    double top = 0, right = 0, bottom = 0, left = 0;
};

} // namespace quovan
