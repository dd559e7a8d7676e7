#pragma once
// The route trace's progress row ("TraceProgCell"): the hop count as text and
// the trace's progress bar.
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressView.h"
#include "platform/ui/UITableViewCell.h"

#include <QPointer>

namespace quovan {

class SpeedTraceProgCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit SpeedTraceProgCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QStringLiteral("TraceProgCell"));
    void layoutSubviews() override;

    QPointer<UILabel> titleLbl; // the row's fixed title
    QPointer<UILabel> valLbl;
    QPointer<UIProgressView> progress;
};

} // namespace quovan
