/*
 * Turns a reply's overall rating into five star images with a centred text line below them.
 * showRatings reads the rating, has starFor choose a state for each star and imageName map that
 * state to a picture. The constructor must fill the star pointers first, since stars() hands them
 * in left-to-right order to both showRatings and layoutSubviews.
 */
#include "speedtest/screens/TarvikLibRatingCell.h"

#include <algorithm>
#include <cmath>

namespace quovan {

TarvikLibRatingCell::TarvikLibRatingCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    UIView* content = contentView();
    for (QPointer<UIImageView>* star : {&speedRatingImg1, &speedRatingImg2, &speedRatingImg3, &speedRatingImg4, &speedRatingImg5}) {
        *star = new UIImageView(UIImage::imageNamed(imageName(Star::Empty)));
        (*star)->setContentMode(UIViewContentModeScaleAspectFit);
        content->addSubview(*star);
    }
    speedRatingLbl = new UILabel;
    speedRatingLbl->setTextAlignment(NSTextAlignmentCenter);
    speedRatingLbl->setTextColor(UIColor::darkGrayColor());
    speedRatingLbl->setAdjustsFontSizeToFitWidth(true);
    content->addSubview(speedRatingLbl);
}

TarvikLibRatingCell::Star TarvikLibRatingCell::starFor(int i, std::optional<double> rating)
{
    if (!rating)
        return Star::Empty;
    const float x = float(*rating);
    if (x >= 2 * i - 0.5f)
        return Star::Full;
    if (x >= 2 * i - 1.5f)
        return Star::Half;
    return Star::Empty;
}

QString TarvikLibRatingCell::imageName(Star star)
{
    switch (star) {
    case Star::Full: return QStringLiteral("RatingsStarFull.png");
    case Star::Half: return QStringLiteral("RatingsStarHalf.png");
    case Star::Empty: break;
    }
    return QStringLiteral("RatingsStarEmpty.png");
}

void TarvikLibRatingCell::showRatings(const QVariantMap& ratings)
{
    std::optional<double> rating;
    const QVariant star = ratings.value(QStringLiteral("star_overall"));
    const int type = star.typeId();
    // Numbers only: a text or a boolean is no rating.
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong ||
        type == QMetaType::Double || type == QMetaType::Float) {
        const double v = star.toDouble();
        if (std::isfinite(v))
            rating = v;
    }
    const auto images = stars();
    for (int i = 1; i <= 5; ++i)
        if (images[i - 1])
            images[i - 1]->setImage(UIImage::imageNamed(imageName(starFor(i, rating))));
    const QVariant text = ratings.value(QStringLiteral("text_overall"));
    speedRatingLbl->setText(text.typeId() == QMetaType::QString ? text.toString() : QString());
}

void TarvikLibRatingCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const bool large = b.height() >= 100;
    const double side = large ? 40 : 30;
    const double gap = large ? 12 : 8;
    const double total = 5 * side + 4 * gap;
    // The small row of stars is 5 x 30 + 4 x 8 = 182 wide, the large one 248; in a narrower cell x
    // goes negative and the stars overhang both sides equally.
    double x = (b.width() - total) / 2;
    const double labelH = large ? 30 : 24;
    const double top = std::max(0.0, (b.height() - side - labelH - 4) / 2);
    for (UIImageView* star : stars()) {
        star->setFrame(CGRect(x, top, side, side));
        x += side + gap;
    }
    speedRatingLbl->setFont(UIFont::systemFontOfSize(large ? 20 : 15));
    speedRatingLbl->setFrame(CGRect(10, top + side + 4, std::max(0.0, b.width() - 20), labelH));
}

} // namespace quovan
