#include "usage/screens/QuovanRatioCell.h"

#include "platform/services/Strings.h"
#include "toolkit/ui/VazCellLayout.h"
#include "usage/model/QuovanUsageModel.h"

#include <cmath>

namespace quovan {

namespace {

const UIColor kWifiBlue = UIColor::colorWithRed(51 / 256.0, 153 / 256.0, 255 / 256.0, 1);

} // namespace

QuovanRatioCell::QuovanRatioCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    cellCaption_ = addCellLabel(content, 13, UIColor::darkGrayColor());
    cellCaption_->setText(localizedString(QStringLiteral("Cellular")));
    wifiCaption_ = addCellLabel(content, 13, UIColor::darkGrayColor(), NSTextAlignmentRight);
    wifiCaption_->setText(localizedString(QStringLiteral("WiFi")));

    // The track is the Wi-Fi colour; the bar over it is the cellular share.
    UIView* track = nullptr;
    ratio = ProgressBarView::addInTrack(content, kWifiBlue, &track);
    ratioContentView = track;
    ratio->primaryLbl = addCellLabel(content, 17, UIColor::blackColor(), NSTextAlignmentLeft, true);
    ratio->secondaryLbl = addCellLabel(content, 17, UIColor::blackColor(), NSTextAlignmentRight, true);
    ratio->errorLbl = addCellLabel(content, 15, UIColor::redColor(), NSTextAlignmentCenter);
}

void QuovanRatioCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double w = b.width(), h = b.height();
    const double m = 12;
    const double textH = std::min(22.0, h / 2.5);
    const double barH = std::max(8.0, std::min(18.0, h - textH - 16));
    const double top = std::max(0.0, (h - textH - 4 - barH) / 2); // the block centred in the row
    if (cellCaption_)
        cellCaption_->setFrame(CGRect(m, top, w / 2 - m, textH));
    if (wifiCaption_)
        wifiCaption_->setFrame(CGRect(w / 2, top, w / 2 - m, textH));
    if (ratio && ratio->primaryLbl)
        ratio->primaryLbl->setFrame(CGRect(m + 64, top, w / 2 - m - 64, textH));
    if (ratio && ratio->secondaryLbl)
        ratio->secondaryLbl->setFrame(CGRect(w / 2, top, w / 2 - m - 48, textH));
    const double barY = top + textH + 4;
    if (ratioContentView) {
        ratioContentView->setFrame(CGRect(m, barY, w - 2 * m, barH));
        if (ratio)
            ratio->setFrame(ratioContentView->bounds());
    }
    if (ratio && ratio->errorLbl)
        ratio->errorLbl->setFrame(CGRect(m, top, w - 2 * m, textH + 4 + barH));
}

void QuovanRatioCell::initView(const UIColor& color)
{
    if (ratio)
        ratio->initWithColor(color);
}

float QuovanRatioCell::cellularShare(bool datesSync, ByteCount cell, ByteCount wifi)
{
    if (!datesSync)
        return -1.0f;
    const double c = double(cell), w = double(wifi);
    return float(c / (c + w)); // 0 / 0 is NaN: the bar shows no share
}

void QuovanRatioCell::updateValue()
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    const bool sync = model.ifaDatesSync();
    const float share = sync ? cellularShare(true, model.cell().totalBytesForCycle(), model.wifi().totalBytesForCycle())
                             : -1.0f;
    if (ratio)
        ratio->setRatio(share);
    // The captions follow the shares: none when the cycles differ.
    const bool shown = share >= 0 || std::isnan(share);
    if (cellCaption_)
        cellCaption_->setHidden(!shown);
    if (wifiCaption_)
        wifiCaption_->setHidden(!shown);
    if (ratioContentView)
        ratioContentView->setHidden(!shown);
}

} // namespace quovan
