#pragma once
// The default prototype layout of the toolkit's cells: rows of views across
// the content view, each row a left and an optional right part.
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <vector>

namespace quovan {

// The widths of a left and a right part of a row of width w: two labels
// share it by their texts (the right one gets all it needs when both fit,
// the left one the rest; else each in proportion to its need); any other
// view takes its fixed share.
inline std::pair<double, double> splitRowWidth(UIView* left, UIView* right, double w, double gap, double leftShare)
{
    auto* l = qobject_cast<UILabel*>(left);
    auto* r = qobject_cast<UILabel*>(right);
    if (!l || !r) {
        const double leftW = w * leftShare;
        return {leftW, std::max(0.0, w - leftW - gap)};
    }
    const double room = std::max(0.0, w - gap);
    const double lw = l->sizeThatFits(CGSize()).width() + 2, rw = r->sizeThatFits(CGSize()).width() + 2;
    const double rightW = lw + rw <= room ? rw : room * rw / (lw + rw);
    return {room - rightW, rightW};
}

// Lays the rows out top to bottom in equal heights: the left view and the
// right one (if any, right-aligned) share the width as splitRowWidth says.
inline void layoutCellRows(UIView* content, const std::vector<std::pair<UIView*, UIView*>>& rows, double leftShare = 0.5)
{
    if (!content || rows.empty())
        return;
    const CGRect b = content->bounds();
    const double m = 15, gap = 8;
    const double rowH = (b.height() - 8) / double(rows.size());
    const double w = std::max(0.0, b.width() - 2 * m);
    double y = 4;
    for (const auto& [left, right] : rows) {
        const auto [leftW, rightW] = right ? splitRowWidth(left, right, w, gap, leftShare) : std::pair(w, 0.0);
        if (left)
            left->setFrame(CGRect(m, y, leftW, rowH));
        if (right)
            right->setFrame(CGRect(m + leftW + gap, y, rightW, rowH));
        y += rowH;
    }
}

// A label of the cells' prototypes, added to the content view.
template <class Label = UILabel>
Label* addCellLabel(UIView* content, double size, const QColor& color, int alignment = NSTextAlignmentLeft,
                    bool bold = false)
{
    auto* label = new Label();
    label->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    content->addSubview(label);
    return label;
}

} // namespace quovan
