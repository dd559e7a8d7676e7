/*
 * Shows one measured rate as two labels, a large whole part and smaller decimals, beside an icon,
 * a name and a unit. updateValue converts the rate, formats it and splits the text; layoutSubviews
 * places the two labels edge to edge so that they read as one number. The name and unit labels are
 * not touched by updateValue, so a caller that changes the unit has to set unitsLbl as well.
 */
#include "speedtest/screens/TarvikLibTestCell.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace quovan {

TarvikLibTestCell::TarvikLibTestCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    iconView = new UIImageView;
    iconView->setContentMode(UIViewContentModeScaleAspectFit);
    content->addSubview(iconView);
    nameLbl = new UILabel;
    content->addSubview(nameLbl);
    valLbl = new UILabel;
    valLbl->setTextAlignment(NSTextAlignmentRight);
    valLbl->setAdjustsFontSizeToFitWidth(true);
    valLbl->setText(QStringLiteral("--"));
    content->addSubview(valLbl);
    valDecLbl = new UILabel;
    valDecLbl->setTextColor(UIColor::darkGrayColor());
    content->addSubview(valDecLbl);
    unitsLbl = new UILabel;
    unitsLbl->setTextColor(UIColor::darkGrayColor());
    content->addSubview(unitsLbl);
}

// The rate is widened to double before the multiplication, so a very large float cannot overflow.
// Even codes count bits (x 8), odd ones bytes: 1,562,500 bytes per second is 12.5 in unit 0 and
// 1.5625 in unit 1.
double TarvikLibTestCell::converted(float rate, int units)
{
    switch (units) {
    case 0: return double(rate) * 8 / 1e6;
    case 1: return double(rate) / 1e6;
    case 2: return double(rate) * 8 / 1e3;
    case 3: return double(rate) / 1e3;
    case 4: return double(rate) * 8 / 1e9;
    case 5: return double(rate) / 1e9;
    default: return 0;
    }
}

QString TarvikLibTestCell::unitName(int units)
{
    static const char* const names[] = {"Mbps", "MBps", "Kbps", "KBps", "Gbps", "GBps"};
    return units >= 0 && units < 6 ? QString::fromLatin1(names[units]) : QString();
}

void TarvikLibTestCell::updateValue(float rate, int units)
{
    if (rate == 0 || !std::isfinite(rate) || rate < 0) {
        valLbl->setText(QStringLiteral("--"));
        valDecLbl->setText(QString());
        return;
    }
    // asprintf writes a point whatever the locale, and negative rates have already returned, so
    // the point is the one punctuation mark to split at: 12.5 becomes "12.50", then "12" and
    // ".50". A tiny positive rate shows "0.00", not "--".
    const QString text = QString::asprintf("%.2f", converted(rate, units));
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[[:punct:]]")));
    valLbl->setText(parts.value(0));
    valDecLbl->setText(parts.size() > 1 ? QStringLiteral(".") + parts.value(1) : QString());
}

void TarvikLibTestCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const bool large = b.height() >= 70;
    const double m = large ? 16 : 10;
    const double icon = std::min(b.height() - 8, large ? 40.0 : 28.0);
    iconView->setFrame(CGRect(m, (b.height() - icon) / 2, icon, icon));
    const double nameX = m + icon + m;
    const double unitsW = large ? 70 : 48;
    const double decW = large ? 50 : 34;
    const double valW = large ? 150 : 90;
    const double h = std::min(b.height(), large ? 44.0 : 32.0);
    const double y = (b.height() - h) / 2;
    nameLbl->setFont(UIFont::systemFontOfSize(large ? 22 : 17));
    valLbl->setFont(UIFont::boldSystemFontOfSize(large ? 32 : 24));
    valDecLbl->setFont(UIFont::systemFontOfSize(large ? 20 : 15));
    unitsLbl->setFont(UIFont::systemFontOfSize(large ? 20 : 15));
    // Columns are placed from the right edge inwards and the name gets what is left. In a small
    // row 320 wide, units start at 262, decimals at 228 and the value at 138; the name runs from
    // 48 for 86.
    const double unitsX = b.width() - m - unitsW;
    const double decX = unitsX - decW;
    // In a narrow row the value stops at nameX and gives up width itself, while the name's width
    // falls to 0.
    const double valX = std::max(nameX, decX - valW);
    unitsLbl->setFrame(CGRect(unitsX, y, unitsW, h));
    valDecLbl->setFrame(CGRect(decX, y, decW, h));
    valLbl->setFrame(CGRect(valX, y, std::max(0.0, decX - valX), h));
    nameLbl->setFrame(CGRect(nameX, y, std::max(0.0, valX - nameX - 4), h));
}

} // namespace quovan
