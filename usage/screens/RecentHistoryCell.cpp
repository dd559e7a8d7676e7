#include "usage/screens/RecentHistoryCell.h"

namespace quovan {

RecentHistoryCell::RecentHistoryCell(int style, const QString& reuseIdentifier) : UITableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyleGray);
    recentHist = new QuovanRecentHistView();
    // Taps go to the row, which opens the history.
    recentHist->setUserInteractionEnabled(false);
    contentView()->addSubview(recentHist);
}

void RecentHistoryCell::setupHistory()
{
    if (recentHist)
        recentHist->configure();
}

void RecentHistoryCell::updateHistory(const QuovanIfaModel* ifa)
{
    if (recentHist)
        recentHist->updateHistory(ifa);
}

void RecentHistoryCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    if (recentHist)
        recentHist->setFrame(CGRect(8, 4, std::max(0.0, b.width() - 16), std::max(0.0, b.height() - 8)));
}

} // namespace quovan
