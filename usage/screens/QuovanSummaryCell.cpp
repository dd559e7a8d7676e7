#include "usage/screens/QuovanSummaryCell.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIColor.h"
#include "toolkit/ui/VazCellLayout.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/QuovanIfaModel.h"
#include "usage/screens/QuovanRecentHistView.h"

namespace quovan {

QuovanSummaryCell::QuovanSummaryCell(int style, const QString& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleGray);
    UIView* content = contentView();

    iconView = new UIImageView(CGRect(0, 0, 32, 32));
    content->addSubview(iconView);
    ifaLbl = addCellLabel(content, 20, UIColor::blackColor(), NSTextAlignmentLeft, true);
    ifaLbl->setHighlightedTextColor(UIColor::lightGrayColor());
    daysLbl = addCellLabel(content, 15, UIColor::grayColor());
    daysLbl->setTextAlignment(NSTextAlignmentRight);
    usageIntLbl = addCellLabel(content, 40, UIColor::blackColor(), NSTextAlignmentLeft, true);
    usageDecLbl = addCellLabel(content, 20, UIColor::blackColor(), NSTextAlignmentLeft, true);
    quotaLbl = addCellLabel(content, 17, UIColor::grayColor());
    quotaLbl->setAdjustsFontSizeToFitWidth(true);
    quotaLbl->setMinimumScaleFactor(0.7);

    UIView* track = nullptr;
    progress = ProgressBarView::addInTrack(content, UIColor::colorWithWhite(0.9, 1), &track);
    progressContentView = track;
    progress->ratioLbl = addCellLabel(content, 17, UIColor::darkGrayColor(), NSTextAlignmentLeft, true);
    progress->ratioLbl->setTextAlignment(NSTextAlignmentRight);
    progress->ratioUnitsLbl = addCellLabel(content, 13, UIColor::darkGrayColor());

    statusIconView = new UIImageView(CGRect(0, 0, 20, 20));
    content->addSubview(statusIconView);
    projectedLbl = addCellLabel(content, 17, UIColor::darkGrayColor());

    historyView = new QuovanRecentHistView();
    historyView->setUserInteractionEnabled(false);
    content->addSubview(historyView);

    historyButton = new UIButton(UIButtonTypeSystem);
    historyButton->setTitle(localizedString(QStringLiteral("History")));
    historyButton->setTitleFont(UIFont::systemFontOfSize(15));
    content->addSubview(historyButton);
}

void QuovanSummaryCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double w = b.width(), h = b.height();
    const double s = h >= 190 ? 1.3 : 1.0; // the tablet's taller rows
    const double m = 12 * s;

    if (iconView)
        iconView->setFrame(CGRect(m, m, 32, 32));
    if (historyButton)
        historyButton->setFrame(CGRect(w - m - 70, m, 70, 32));
    if (daysLbl)
        daysLbl->setFrame(CGRect(w - m - 70 - 90, m, 86, 32));
    if (ifaLbl)
        ifaLbl->setFrame(CGRect(m + 40, m, w / 2, 32));

    const double usageY = m + 36 * s;
    const double usageH = 48 * s;
    const double chartW = historyView ? (s > 1 ? w * 0.3 : std::min(118.0, w * 0.3)) : 0;
    // Usage and quota share the line beside the chart: a long usage (four
    // digits and more) makes its font smaller rather than cut the quota.
    auto widthAt = [usageH](UILabel* label, double size) {
        if (!label)
            return 0.0;
        label->setFont(UIFont::boldSystemFontOfSize(size));
        return label->sizeThatFits(CGSize(0, usageH)).width();
    };
    const double room = std::max(0.0, w - 2 * m - chartW - 4);
    const double quotaW = quotaLbl && !quotaLbl->text().isEmpty() ? quotaLbl->sizeThatFits(CGSize()).width() + 8 : 0;
    const double fullW = widthAt(usageIntLbl, 40 * s) + widthAt(usageDecLbl, 20 * s);
    const double scale = fullW + quotaW > room && fullW > 0 ? std::max(0.6, (room - quotaW) / fullW) : 1.0;
    double x = m;
    if (usageIntLbl) {
        const double iw = widthAt(usageIntLbl, std::floor(40 * s * scale));
        usageIntLbl->setFrame(CGRect(x, usageY, iw, usageH));
        x += iw;
    }
    if (usageDecLbl) {
        const double dw = widthAt(usageDecLbl, std::floor(20 * s * scale));
        usageDecLbl->setFrame(CGRect(x, usageY + usageH * 0.38, dw, usageH * 0.5));
        x += dw + 8;
    }
    if (quotaLbl)
        quotaLbl->setFrame(CGRect(x, usageY + usageH * 0.38, std::max(0.0, w - m - chartW - 4 - x), usageH * 0.5));
    if (historyView)
        historyView->setFrame(CGRect(w - m - chartW, usageY, chartW, usageH));

    const double barY = usageY + usageH + 6 * s;
    const double barH = 16 * s;
    const double labelsW = 100;
    if (progressContentView) {
        progressContentView->setFrame(CGRect(m, barY, w - 2 * m - labelsW, barH));
        if (progress)
            progress->setFrame(progressContentView->bounds());
    }
    if (progress && progress->ratioLbl)
        progress->ratioLbl->setFrame(CGRect(w - m - labelsW + 4, barY - 4, 36, barH + 8));
    if (progress && progress->ratioUnitsLbl)
        progress->ratioUnitsLbl->setFrame(CGRect(w - m - labelsW + 42, barY - 4, labelsW - 42, barH + 8));

    const double projY = barY + barH + 6 * s;
    if (statusIconView)
        statusIconView->setFrame(CGRect(m, projY + 2, 20, 20));
    if (projectedLbl)
        projectedLbl->setFrame(CGRect(m + 26, projY, w - 2 * m - 26, 24));
}

void QuovanSummaryCell::initView(const UIColor& color)
{
    if (progress)
        progress->initWithColor(color);
    if (historyView)
        historyView->configure();
}

QStringList QuovanSummaryCell::splitAtPunctuation(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (c.isPunct()) {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces << piece;
    return pieces;
}

QuovanSummaryCell::Values QuovanSummaryCell::valuesOf(QuovanIfaModel& ifa)
{
    Values v;
    v.dayIntoCycle = ifa.billingDayIntoCycle();
    v.daysInCycle = ifa.billingNumberOfDaysInCycle();
    v.active = ifa.isActive();
    v.quota = ifa.quotaForCycle();
    v.total = ifa.totalBytesForCycle();
    v.projected = ifa.projectedBytesForCycle();
    v.displayUnits = int(UserDefaults::standard().integerForKey(QStringLiteral("Display Units")));
    return v;
}

void QuovanSummaryCell::updateValues(QuovanIfaModel& ifa)
{
    showValues(valuesOf(ifa));
    if (historyView)
        historyView->updateHistory(&ifa);
}

void QuovanSummaryCell::showValues(const Values& v)
{
    const VazStringValue units = VazStringValue::initWithUnits(v.displayUnits);
    const bool hasQuota = v.quota && *v.quota != 0;
    const ByteCount quota = hasQuota ? *v.quota : 0;
    const bool totalKnown = v.total != UnknownByteCount;

    if (daysLbl)
        daysLbl->setText(QString::asprintf("%d/%d", v.dayIntoCycle, v.daysInCycle));
    if (iconView)
        iconView->setHighlighted(!v.active);
    if (ifaLbl)
        ifaLbl->setHighlighted(!v.active);

    auto set = [](const QPointer<UILabel>& label, const QString& text) {
        if (label)
            label->setText(text);
    };
    if (!totalKnown) {
        // An unknown total never reaches the split below.
        set(usageIntLbl, QStringLiteral("?"));
        set(usageDecLbl, QString());
        if (hasQuota) {
            set(quotaLbl, QStringLiteral("of ") + units.stringValueWithUnits(quota));
            if (progress)
                progress->setProgress(-2.0f);
        } else {
            set(quotaLbl, QString());
            if (progress)
                progress->setProgress(-1.0f);
        }
    } else {
        const QStringList pieces = splitAtPunctuation(units.stringValueWithUnits(v.total));
        set(usageIntLbl, pieces.value(0));
        set(usageDecLbl, pieces.size() > 1 ? QStringLiteral(".") + pieces.value(1) : QString());
        if (hasQuota) {
            set(quotaLbl, QStringLiteral("of ") + units.stringIntValue(quota));
            if (progress)
                progress->setProgress(float(v.total) / float(quota));
        } else {
            set(quotaLbl, QString());
            if (progress)
                progress->setProgress(-1.0f);
        }
    }

    if (projectedLbl) {
        projectedLbl->setFont(UIFont::systemFontOfSize(17));
        projectedLbl->setTextColor(UIColor::darkGrayColor());
    }
    if (statusIconView)
        statusIconView->setImage(UIImage());
    if (v.projected == 0 || !totalKnown) {
        set(projectedLbl, localizedString(QStringLiteral("Projected Unknown")));
    } else if (!hasQuota) {
        set(projectedLbl, QStringLiteral("Projected: ") + units.stringValueWithUnits(v.projected));
    } else {
        const float r = float(v.projected) / float(quota);
        bool alarm = false;
        if (v.total > quota) {
            if (statusIconView)
                statusIconView->setImage(UIImage::imageNamed(QStringLiteral("StopIcon32.png")));
            alarm = true;
        } else if (r > 0.9f) {
            if (statusIconView)
                statusIconView->setImage(UIImage::imageNamed(QStringLiteral("WarningIcon32.png")));
            alarm = r > 1.0f;
        }
        if (alarm && projectedLbl) {
            projectedLbl->setFont(UIFont::boldSystemFontOfSize(17));
            projectedLbl->setTextColor(UIColor::redColor());
        }
        set(projectedLbl, QString::asprintf("Projected: %.02f%%", double(r) * 100.0));
    }
    setNeedsLayout();
}

} // namespace quovan
