/*
 * Fills a table row with one titled button, whose title grows from 18 to 24 points once the row is
 * 70 high.
 */
#include "speedtest/screens/TarvikLibStartCell.h"

namespace quovan {

TarvikLibStartCell::TarvikLibStartCell(const QString& reuseIdentifier, const QString& title)
    : UITableViewCell(UITableViewCellStyleDefault, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    button = new UIButton(UIButtonTypeSystem);
    button->setTitle(title);
    contentView()->addSubview(button);
}

void TarvikLibStartCell::layoutSubviews()
{
    // The base class lays out first, so the button takes the content view's bounds as that step
    // leaves them.
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    button->setTitleFont(UIFont::boldSystemFontOfSize(b.height() >= 70 ? 24 : 18));
    button->setFrame(b);
}

} // namespace quovan
