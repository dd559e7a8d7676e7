#include "usage/screens/UsageRowLabels.h"

#include "platform/services/Strings.h"
#include "toolkit/ui/VazCellLayout.h"

#include <algorithm>

namespace quovan {

UsageRowLabels UsageRowLabels::add(UIView* content, double headingSize, double usageSize)
{
    UsageRowLabels l;
    l.icon = new UIImageView(CGRect(0, 0, 32, 32));
    content->addSubview(l.icon);
    l.heading = addCellLabel(content, headingSize, UIColor::blackColor(), NSTextAlignmentLeft, true);
    l.date = addCellLabel(content, 13, UIColor::grayColor());
    l.usage = addCellLabel(content, usageSize, UIColor::blackColor(), NSTextAlignmentRight, true);
    l.usage->setAdjustsFontSizeToFitWidth(true);
    l.inCaption = addCellLabel(content, 13, UIColor::grayColor());
    l.inCaption->setText(localizedString(QStringLiteral("In")));
    l.in = addCellLabel(content, 15, UIColor::darkGrayColor());
    l.outCaption = addCellLabel(content, 13, UIColor::grayColor());
    l.outCaption->setText(localizedString(QStringLiteral("Out")));
    l.out = addCellLabel(content, 15, UIColor::darkGrayColor());
    return l;
}

void UsageRowLabels::layoutInOut(double width, double margin, double y) const
{
    const double half = std::max(0.0, (width - 2 * margin) / 2);
    if (inCaption)
        inCaption->setFrame(CGRect(margin, y, 30, 22));
    if (in)
        in->setFrame(CGRect(margin + 30, y, std::max(0.0, half - 30), 22));
    if (outCaption)
        outCaption->setFrame(CGRect(margin + half, y, 34, 22));
    if (out)
        out->setFrame(CGRect(margin + half + 34, y, std::max(0.0, half - 34), 22));
}

} // namespace quovan
