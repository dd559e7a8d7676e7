#pragma once
// The rating row ("SpeedRating"): five stars and the web service's text.
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>
#include <QVariantMap>
#include <array>
#include <optional>

namespace quovan {

class TarvikLibRatingCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit TarvikLibRatingCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QStringLiteral("SpeedRating"));

    enum class Star { Empty, Half, Full };
    // Star i (1 to 5) for an overall rating (0 to 10); no rating: empty.
    static Star starFor(int i, std::optional<double> rating);
    // The stars and text of a reply; a "star_overall" that is not a finite
    // number counts as none, a "text_overall" that is not text shows nothing.
    void showRatings(const QVariantMap& ratings);
    static QString imageName(Star star);

    void layoutSubviews() override;

    QPointer<UIImageView> speedRatingImg1, speedRatingImg2, speedRatingImg3, speedRatingImg4, speedRatingImg5;
    QPointer<UILabel> speedRatingLbl;

    std::array<UIImageView*, 5> stars() const
    {
        return {speedRatingImg1, speedRatingImg2, speedRatingImg3, speedRatingImg4, speedRatingImg5};
    }
};

} // namespace quovan
