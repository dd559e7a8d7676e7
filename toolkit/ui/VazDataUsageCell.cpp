#include "toolkit/ui/VazDataUsageCell.h"

#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

VazDataUsageCell::VazDataUsageCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    UIView* content = contentView();
    bytesInLabel = addCellLabel(content, 15, UIColor::darkGrayColor());
    bytesOutLabel = addCellLabel(content, 15, UIColor::darkGrayColor(), NSTextAlignmentCenter);
    bytesTotalLabel = addCellLabel(content, 15, UIColor::blackColor(), NSTextAlignmentRight);
}

void VazDataUsageCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    // Three columns of one row.
    const CGRect b = contentView()->bounds();
    const double m = 15, w = std::max(0.0, (b.width() - 2 * m) / 3);
    UILabel* columns[] = {bytesInLabel, bytesOutLabel, bytesTotalLabel};
    for (int i = 0; i < 3; ++i)
        if (columns[i])
            columns[i]->setFrame(CGRect(m + i * w, 0, w, b.height()));
}

} // namespace quovan
