/*
 * Lays out one row of labelled values in two forms, chosen by the reuse identifier. The
 * constructor makes the header, the icon and four caption and value pairs, whatever the prototype
 * needs, and layoutSubviews hides the ones its form doesn't use. In the name form the first two
 * caption labels carry the test's name and date; elsewhere the captions that have text decide how
 * many rows are shown.
 */
#include "speedtest/screens/TarvikLibDetailCell.h"

#include "toolkit/ui/VazCellLayout.h"

namespace quovan {

TarvikLibDetailCell::TarvikLibDetailCell(const QString& reuseIdentifier, const QString& header,
                                         const QStringList& captions, bool pad)
    : UITableViewCell(UITableViewCellStyleDefault, reuseIdentifier), pad_(pad)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    const double size = pad ? 17 : 15;
    iconView = new UIImageView(CGRect(0, 0, 32, 32));
    content->addSubview(iconView);
    hdrLabel = addCellLabel(content, size + 1, UIColor::blackColor(), NSTextAlignmentLeft, true);
    hdrLabel->setText(header);
    // Entry i of both arrays forms one row, so their order ties a caption to its value label.
    // captions.value(i) gives an empty string past the end of a short list, which layoutSubviews
    // takes as an unused row.
    QPointer<UILabel>* captionsOut[] = {&txtLabel, &txt2Label, &txt3Label, &txt4Label};
    QPointer<UILabel>* valuesOut[] = {&detailLabel, &detail2Label, &detail3Label, &detail4Label};
    for (int i = 0; i < 4; ++i) {
        *captionsOut[i] = addCellLabel(content, size, UIColor::grayColor());
        (*captionsOut[i])->setText(captions.value(i));
        *valuesOut[i] = addCellLabel(content, size, UIColor::blackColor(), NSTextAlignmentRight, true);
    }
}

void TarvikLibDetailCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const double m = 15, w = std::max(0.0, b.width() - 2 * m);
    const bool named = reuseIdentifier() == QLatin1String("NameCell");
    if (named) {
        // Icon, then the test's name above its date.
        const double icon = 32, lineH = pad_ ? 24 : 20;
        const double top = std::max(0.0, (b.height() - 2 * lineH) / 2);
        iconView->setFrame(CGRect(m, (b.height() - icon) / 2, icon, icon));
        const double x = m + icon + 10;
        txtLabel->setFrame(CGRect(x, top, std::max(0.0, b.width() - x - m), lineH));
        txt2Label->setFrame(CGRect(x, top + lineH, std::max(0.0, b.width() - x - m), lineH));
        txtLabel->setFont(UIFont::boldSystemFontOfSize(pad_ ? 20 : 17));
        txtLabel->setTextColor(UIColor::blackColor());
        for (UILabel* l : {hdrLabel.data(), txt3Label.data(), txt4Label.data(), detailLabel.data(), detail2Label.data(),
                           detail3Label.data(), detail4Label.data()})
            l->setHidden(true);
        return;
    }
    iconView->setHidden(true);
    const double headerH = pad_ ? 30 : 26;
    hdrLabel->setFrame(CGRect(m, 6, w, headerH));
    UILabel* captions[] = {txtLabel, txt2Label, txt3Label, txt4Label};
    UILabel* values[] = {detailLabel, detail2Label, detail3Label, detail4Label};
    int rows = 0;
    // Counting stops at the first empty caption, so captions must be filled without gaps; a later
    // one would stay hidden.
    while (rows < 4 && !captions[rows]->text().isEmpty())
        ++rows;
    // A height of 155 on the phone with four rows gives (155 - 32 - 6) / 4 = 29.25 each. With no
    // rows the division is skipped.
    const double top = 6 + headerH, rowH = rows ? std::max(0.0, (b.height() - top - 6) / rows) : 0;
    for (int i = 0; i < 4; ++i) {
        const bool shown = i < rows;
        captions[i]->setHidden(!shown);
        values[i]->setHidden(!shown);
        if (!shown)
            continue;
        const double captionW = w * 0.38;
        captions[i]->setFrame(CGRect(m, top + i * rowH, captionW, rowH));
        values[i]->setFrame(CGRect(m + captionW + 8, top + i * rowH, std::max(0.0, w - captionW - 8), rowH));
    }
}

} // namespace quovan
