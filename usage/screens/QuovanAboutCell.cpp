/*
 * Builds a cell with a large bold name above a smaller grey version, and places both labels by
 * hand whenever the cell is laid out. It sets fonts and alignment only, so the owner fills in the
 * texts.
 */
#include "usage/screens/QuovanAboutCell.h"

#include "platform/ui/UIFont.h"

namespace quovan {

QuovanAboutCell::QuovanAboutCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    appNameLbl = new UILabel;
    appNameLbl->setFont(UIFont::boldSystemFontOfSize(24));
    appNameLbl->setTextAlignment(NSTextAlignmentCenter);
    versionLbl = new UILabel;
    versionLbl->setFont(UIFont::systemFontOfSize(15));
    versionLbl->setTextColor(UIColor::grayColor());
    versionLbl->setTextAlignment(NSTextAlignmentCenter);
    contentView()->addSubview(appNameLbl);
    contentView()->addSubview(versionLbl);
    setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
}

void QuovanAboutCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // Name above the middle, version below it.
    appNameLbl->setFrame(CGRect(10, b.height() / 2 - 36, b.width() - 20, 34));
    // In content 130 high the name spans 29 to 63 and the version 69 to 93, which leaves 6 between
    // them.
    versionLbl->setFrame(CGRect(10, b.height() / 2 + 4, b.width() - 20, 24));
}

} // namespace quovan
