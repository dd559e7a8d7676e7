#pragma once
// The default prototype layout of the toolkit's cells: rows of views across
// the content view, each row a left and an optional right part.
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <vector>

namespace quovan {

// Lays the rows out top to bottom in equal heights: the left view takes the
// left share of the width, the right view (if any) the rest, right-aligned.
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
        const double leftW = right ? w * leftShare : w;
        if (left)
            left->setFrame(CGRect(m, y, leftW, rowH));
        if (right)
            right->setFrame(CGRect(m + leftW + gap, y, std::max(0.0, w - leftW - gap), rowH));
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
