/*
 * Table cell that shows a transfer rate as a dial and as text, with a progress bar below. A rate
 * arrives in bytes per second and passes through one conversion to Mbps, so dial and label agree
 * on what counts as no reading. The constructor creates the subviews without frames; the layout
 * pass sizes them from the content view's bounds and hangs the three labels on the dial's pivot
 * and radius.
 */
#include "speedtest/screens/TarvikLibMeterCell.h"

#include <algorithm>
#include <cmath>

namespace quovan {

namespace {

// Mbps of a rate in bytes per second; nullopt when there is nothing to show.
std::optional<float> mbpsOf(float bytesPerSecond)
{
    // NaN fails every comparison, so the finite test is needed to catch it as well as infinity.
    if (!std::isfinite(bytesPerSecond) || bytesPerSecond <= 0)
        return std::nullopt;
    // For example, 1,250,000 bytes per second gives 10 Mbps.
    const float v = bytesPerSecond * 8.0f / 1000000.0f;
    // A finite but huge input can still overflow to infinity when multiplied by 8.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

TarvikLibMeterCell::TarvikLibMeterCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    meterView = new TarvikLibMeterView;
    content->addSubview(meterView);

    ifaIcon = new UIImageView;
    ifaIcon->setContentMode(UIViewContentModeScaleAspectFit);
    content->addSubview(ifaIcon);

    cellWarnDlg = new UIImageView(UIImage::imageNamed(QStringLiteral("CellWarning.png")));
    cellWarnDlg->setContentMode(UIViewContentModeScaleAspectFit);
    content->addSubview(cellWarnDlg);

    valLbl = new UILabel;
    valLbl->setTextAlignment(NSTextAlignmentCenter);
    valLbl->setAdjustsFontSizeToFitWidth(true);
    valLbl->setText(QStringLiteral("--.--"));
    content->addSubview(valLbl);

    valUnitsLbl = new UILabel;
    valUnitsLbl->setTextAlignment(NSTextAlignmentCenter);
    valUnitsLbl->setTextColor(UIColor::darkGrayColor());
    valUnitsLbl->setText(QStringLiteral("Mbps"));
    content->addSubview(valUnitsLbl);

    statusLbl = new UILabel;
    statusLbl->setTextAlignment(NSTextAlignmentCenter);
    statusLbl->setTextColor(UIColor::darkGrayColor());
    statusLbl->setAdjustsFontSizeToFitWidth(true);
    content->addSubview(statusLbl);

    progress = new UIProgressView;
    content->addSubview(progress);
}

QString TarvikLibMeterCell::rateText(float bytesPerSecond)
{
    const std::optional<float> v = mbpsOf(bytesPerSecond);
    return v ? QString::asprintf("%.2f", double(*v)) : QStringLiteral("--.--");
}

// Without a usable rate the dial goes to 0 while the label shows dashes. The second argument is
// ignored.
void TarvikLibMeterCell::updateValue(float bytesPerSecond, int)
{
    const std::optional<float> v = mbpsOf(bytesPerSecond);
    if (meterView)
        meterView->setValue(v.value_or(0.0f));
    if (valLbl)
        valLbl->setText(rateText(bytesPerSecond));
}

void TarvikLibMeterCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // Height alone picks the large or the compact set of sizes.
    const bool large = b.height() >= 300;
    const double m = large ? 16 : 6;
    const double barH = large ? 8 : 5;
    const double iconSide = large ? 48 : 32;

    progress->setFrame(CGRect(4 * m, b.height() - m - barH, std::max(0.0, b.width() - 8 * m), barH));
    // Three margins are taken off: above the dial, between dial and bar, and below the bar. At
    // height 300 the dial ends at 260 and the bar starts at 276. This frame must be set before its
    // origin is used to shift the pivot into content view coordinates.
    meterView->setFrame(CGRect(m, m, std::max(0.0, b.width() - 2 * m), std::max(0.0, b.height() - 3 * m - barH)));
    ifaIcon->setFrame(CGRect(m, m, iconSide, iconSide));
    cellWarnDlg->setFrame(CGRect(b.width() - m - iconSide, m, iconSide, iconSide));

    // The texts sit in the dial's open bottom, under the pivot.
    const QPointF pivot = meterView->pivot() + meterView->frame().topLeft();
    const double r = meterView->radius();
    // With a radius of 100 the text is 76 wide, the value 22 high, and units and status 12 each,
    // their minimum.
    const double textW = std::max(0.0, r * 0.76);
    const double valH = std::max(14.0, r * 0.22);
    const double unitsH = std::max(12.0, r * 0.11);
    const double statusH = std::max(12.0, r * 0.12);
    double y = pivot.y() + r * 0.1;
    valLbl->setFont(UIFont::boldSystemFontOfSize(valH * 0.8));
    valLbl->setFrame(CGRect(pivot.x() - textW / 2, y, textW, valH));
    y += valH;
    valUnitsLbl->setFont(UIFont::systemFontOfSize(unitsH * 0.8));
    valUnitsLbl->setFrame(CGRect(pivot.x() - textW / 2, y, textW, unitsH));
    y += unitsH;
    statusLbl->setFont(UIFont::systemFontOfSize(statusH * 0.8));
    // In a short cell the status moves up to end at the bar's top edge, even if it then overlaps
    // the units.
    const double statusY = std::min(y, progress->frame().top() - statusH);
    statusLbl->setFrame(CGRect(pivot.x() - textW / 2, statusY, textW, statusH));
}

} // namespace quovan
