/*
 * Holds one centred placeholder view that takes no touches itself and is resized with the row.
 */
#include "speedtest/screens/SpeedButtonCell.h"

#include <algorithm>

namespace quovan {

SpeedButtonCell::SpeedButtonCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    buttonView = new UIView;
    buttonView->setUserInteractionEnabled(false);
    contentView()->addSubview(buttonView);
}

void SpeedButtonCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // At width 320, a row 70 high gives a width of 300 at x 10, one 50 high gives 200 at x 60.
    const double w = std::min(b.width() - 20, b.height() >= 70 ? 300.0 : 200.0);
    const double h = std::max(0.0, b.height() - 6);
    buttonView->setFrame(CGRect((b.width() - w) / 2, 3, std::max(0.0, w), h));
}

} // namespace quovan
