/*
 * Builds an icon, two stacked text lines and a trailing "Details" label, then sizes them in
 * layoutSubviews. Fonts are set there too, because row height picks between a large and a compact
 * set of measures.
 */
#include "speedtest/screens/SpeedHeaderCell.h"

#include <algorithm>

namespace quovan {

SpeedHeaderCell::SpeedHeaderCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    UIView* content = contentView();
    iconView = new UIImageView;
    iconView->setContentMode(UIViewContentModeScaleAspectFit);
    content->addSubview(iconView);
    netLbl = new UILabel;
    netLbl->setText(QStringLiteral("Unknown Network"));
    content->addSubview(netLbl);
    srvLbl = new UILabel;
    srvLbl->setTextColor(UIColor::darkGrayColor());
    content->addSubview(srvLbl);
    detailsLbl = new UILabel;
    detailsLbl->setText(QStringLiteral("Details"));
    detailsLbl->setTextColor(UIColor::tintColor());
    detailsLbl->setTextAlignment(NSTextAlignmentRight);
    content->addSubview(detailsLbl);
}

void SpeedHeaderCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const bool large = b.height() >= 70;
    const double m = large ? 16 : 10;
    // The icon shrinks in low rows to keep 6 above and below: a height of 40 gives 28 instead of
    // 36.
    const double icon = std::min(b.height() - 2 * 6.0, large ? 48.0 : 36.0);
    iconView->setFrame(CGRect(m, (b.height() - icon) / 2, icon, icon));
    const double detailsW = large ? 90 : 62;
    const double x = m + icon + m;
    // The text fills the gap between icon and details. In a 320 by 60 row, x is 10 + 36 + 10 = 56
    // and w is 320 - 56 - 62 - 10 = 192, ending at 248 where the details label starts.
    const double w = std::max(0.0, b.width() - x - detailsW - m);
    const double lineH = large ? 30 : 22;
    netLbl->setFont(UIFont::boldSystemFontOfSize(large ? 22 : 16));
    srvLbl->setFont(UIFont::systemFontOfSize(large ? 18 : 13));
    detailsLbl->setFont(UIFont::systemFontOfSize(large ? 18 : 13));
    const double top = (b.height() - 2 * lineH) / 2;
    netLbl->setFrame(CGRect(x, top, w, lineH));
    srvLbl->setFrame(CGRect(x, top + lineH, w, lineH));
    detailsLbl->setFrame(CGRect(b.width() - m - detailsW, (b.height() - lineH) / 2, detailsW, lineH));
}

} // namespace quovan
