#pragma once
// The summary row of one interface: usage of the cycle, quota, day of the
// cycle, the bar against the quota, the projection and a small chart of the
// recent days.
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"
#include "usage/screens/ProgressBarView.h"

#include "toolkit/net/ByteCount.h"

#include <QPointer>
#include <optional>

namespace quovan {

class QuovanIfaModel;
class QuovanRecentHistView;

class QuovanSummaryCell : public UITableViewCell {
    Q_OBJECT
public:
    // The prototype: its views and their places (the reuse identifier's
    // storyboard cell).
    explicit QuovanSummaryCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());

    // What one fill shows, as read from an interface model.
    struct Values {
        int dayIntoCycle = 0;
        int daysInCycle = 0;
        bool active = false;
        std::optional<ByteCount> quota; // nullopt or 0: no quota
        ByteCount total = 0;            // UnknownByteCount: not available
        ByteCount projected = 0;
        int displayUnits = 0;
    };
    static Values valuesOf(QuovanIfaModel& ifa);

    void initView(const UIColor& color);
    // Fills the labels and the bar, then the chart (when the layout has one).
    void updateValues(QuovanIfaModel& ifa);
    void showValues(const Values& values);

    // Outlets (the cell's view tree owns the views).
    QPointer<UILabel> ifaLbl;
    QPointer<UIImageView> iconView;
    QPointer<UILabel> daysLbl;
    QPointer<UILabel> usageIntLbl;
    QPointer<UILabel> usageDecLbl;
    QPointer<UILabel> quotaLbl;
    QPointer<ProgressBarView> progress;
    QPointer<UIImageView> statusIconView;
    QPointer<UILabel> projectedLbl;
    QPointer<UIView> progressContentView;
    QPointer<QuovanRecentHistView> historyView; // a layout may lack it
    // The button that opens the interface's history (its action is the screen's).
    QPointer<UIButton> historyButton;

    void layoutSubviews() override;

    // Splits a byte text such as "1234.56 MB" at its punctuation: "1234" and "56 MB".
    static QStringList splitAtPunctuation(const QString& text);
};

} // namespace quovan
