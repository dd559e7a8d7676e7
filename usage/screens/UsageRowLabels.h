#pragma once
// The labels of a usage row, as the summary's counter rows and the details
// screen's figures show them: the interface icon, a heading, the date it
// counts from, the total, and the bytes received and sent under "In" and "Out".
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <QPointer>

namespace quovan {

struct UsageRowLabels {
    QPointer<UIImageView> icon;
    QPointer<UILabel> heading, date, usage, inCaption, in, outCaption, out;

    // Added to a cell's content view; the total gives up font size before it is cut.
    static UsageRowLabels add(UIView* content, double headingSize, double usageSize);
    // The received and sent halves of the row at y, across the width inside the margins.
    void layoutInOut(double width, double margin, double y) const;
    // The cells name the labels they show after their rows' parts.
    template <class Cell>
    void assignTo(Cell& cell) const
    {
        cell.iconView = icon;
        cell.headingLabel = heading;
        cell.dateLabel = date;
        cell.usageLabel = usage;
        cell.usageInLabel = in;
        cell.usageOutLabel = out;
    }
};

} // namespace quovan
