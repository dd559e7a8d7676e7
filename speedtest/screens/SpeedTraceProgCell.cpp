/*
 * Builds a table row that stacks a title, a value label and a progress bar, and centres the stack
 * in whatever height the table gives the row. The constructor makes the views once, and
 * layoutSubviews alone sets fonts and frames.
 */
#include "speedtest/screens/SpeedTraceProgCell.h"

#include <algorithm>

namespace quovan {

SpeedTraceProgCell::SpeedTraceProgCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    titleLbl = new UILabel;
    titleLbl->setText(QStringLiteral("Tracing Route to Server"));
    titleLbl->setTextAlignment(NSTextAlignmentCenter);
    content->addSubview(titleLbl);
    valLbl = new UILabel;
    valLbl->setTextAlignment(NSTextAlignmentCenter);
    valLbl->setTextColor(UIColor::darkGrayColor());
    content->addSubview(valLbl);
    progress = new UIProgressView;
    content->addSubview(progress);
}

void SpeedTraceProgCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const bool large = b.height() >= 300;
    const double m = large ? 40 : 20;
    const double lineH = large ? 40 : 28;
    titleLbl->setFont(UIFont::boldSystemFontOfSize(large ? 26 : 18));
    valLbl->setFont(UIFont::systemFontOfSize(large ? 22 : 16));
    const double barH = large ? 10 : 6;
    const double total = 2 * lineH + 12 + barH;
    // At height 230 the small sizes total 2 * 28 + 12 + 6 = 74, so the title starts at 78; at 500
    // the large ones total 102 and it starts at 199. A row shorter than the stack starts at 0.
    const double top = std::max(0.0, (b.height() - total) / 2);
    const double w = std::max(0.0, b.width() - 2 * m);
    titleLbl->setFrame(CGRect(m, top, w, lineH));
    valLbl->setFrame(CGRect(m, top + lineH, w, lineH));
    progress->setFrame(CGRect(m, top + 2 * lineH + 12, w, barH));
}

} // namespace quovan
