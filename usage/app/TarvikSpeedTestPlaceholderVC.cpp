#include "usage/app/TarvikSpeedTestPlaceholderVC.h"

#include "platform/ui/UIColor.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIFont.h"

#include <QPainter>
#include <algorithm>

namespace quovan {

TarvikSpeedTestPlaceholderVC::TarvikSpeedTestPlaceholderVC(bool padLayout) : pad_(padLayout)
{
    setTitle(QStringLiteral("Speed Test"));
}

void TarvikSpeedTestPlaceholderVC::loadView()
{
    auto* v = new UIView(UIScreen::mainScreen()->bounds());
    v->setBackgroundColor(UIColor::groupTableViewBackgroundColor());

    // The tab's glyph in the tint colour, as the tab bar shows it when selected.
    UIImage glyph = UIImage::imageNamed(QStringLiteral("TabSpeedTestIcon.png"));
    if (!glyph.isNull()) {
        QImage tinted = glyph.qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), UIColor::tintColor());
        p.end();
        glyph = UIImage(tinted, glyph.scale());
    }
    icon_ = new UIImageView(glyph);
    icon_->setContentMode(UIViewContentModeScaleAspectFit);
    v->addSubview(icon_);

    title_ = new UILabel;
    title_->setText(QStringLiteral("Speed Test"));
    title_->setFont(UIFont::boldSystemFontOfSize(pad_ ? 34 : 24));
    title_->setTextAlignment(NSTextAlignmentCenter);
    v->addSubview(title_);

    note_ = new UILabel;
    note_->setText(QStringLiteral("The network speed test will be available here."));
    note_->setFont(UIFont::systemFontOfSize(pad_ ? 20 : 15));
    note_->setTextColor(UIColor::darkGrayColor());
    note_->setTextAlignment(NSTextAlignmentCenter);
    note_->setNumberOfLines(0);
    v->addSubview(note_);

    setView(v);
    viewDidLayoutSubviews();
}

void TarvikSpeedTestPlaceholderVC::viewDidLayoutSubviews()
{
    if (!isViewLoaded() || !icon_)
        return;
    const CGRect b = view()->bounds();
    const double iconSide = pad_ ? 120 : 80;
    const double margin = pad_ ? 80 : 32;
    const double titleHeight = pad_ ? 44 : 32;
    const double noteHeight = pad_ ? 60 : 44;
    const double total = iconSide + 16 + titleHeight + 8 + noteHeight;
    double y = std::max(0.0, (b.height() - total) / 2);
    icon_->setFrame(CGRect((b.width() - iconSide) / 2, y, iconSide, iconSide));
    y += iconSide + 16;
    title_->setFrame(CGRect(margin, y, std::max(0.0, b.width() - 2 * margin), titleHeight));
    y += titleHeight + 8;
    note_->setFrame(CGRect(margin, y, std::max(0.0, b.width() - 2 * margin), noteHeight));
}

} // namespace quovan
