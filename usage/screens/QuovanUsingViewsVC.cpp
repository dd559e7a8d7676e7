#include "usage/screens/QuovanUsingViewsVC.h"

#include "platform/services/Strings.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <array>

namespace quovan {

namespace {

struct HowToPage {
    const char* icon;
    const char* heading;
    std::array<const char*, 3> paragraphs;
};

const std::array<HowToPage, 4> kPages = {{
    {"CellTowerIconGreen32.png",
     "Your Data at a Glance",
     {"The summary shows how much data your cellular and Wi-Fi interfaces moved in the current billing cycle, and which "
      "day of the cycle it is.",
      "The bar fills up against your quota. The projection tells you where your usage will be at the end of the cycle "
      "if you go on as you do.",
      "A warning sign shows when the projection comes near your quota, a stop sign when the quota is used up."}},
    {"WifiIconBlue32.png",
     "Set Your Billing Cycle",
     {"Tap an interface on the summary to see its details.",
      "There you set when your billing cycle starts (a day of the month, a weekday or a number of days), your quota "
      "and an adjustment for data your provider counted before you started.",
      "Both interfaces on the same billing cycle? The summary then shows how your usage is shared between them."}},
    {"WarningIcon32.png",
     "Data Counters",
     {"Counters measure the data of one interface from the moment you start them: for a trip, a tethering session or "
      "a single download.",
      "Tap + beside Data Counters to add one, and tap a counter to rename, reset or time-limit it.",
      "A counter can remind you when its time is up."}},
    {"StopIcon32.png",
     "Alerts and Badge",
     {"You are notified when your usage reaches 50, 80 and 100 percent of the quota, and when a new billing cycle "
      "starts.",
      "The number on the application icon can show the share of the quota used on cellular or Wi-Fi.",
      "Mail yourself a usage report from the summary at any time."}},
}};

} // namespace

QuovanUsingViewsVC::QuovanUsingViewsVC(int page) : page_(std::clamp(page, 1, 4)) {}

void QuovanUsingViewsVC::loadView()
{
    AnalyticsTrackedViewController::loadView();
    UIView* root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    scrollView = new UIScrollView(root->bounds());
    scrollView->setShowsHorizontalScrollIndicator(false);
    root->addSubview(scrollView);
    contentView = new UIView();
    scrollView->addSubview(contentView);

    const HowToPage& p = kPages[size_t(page_ - 1)];
    auto* icon = new UIImageView(UIImage::imageNamed(QString::fromLatin1(p.icon)));
    icon->setTag(1);
    contentView->addSubview(icon);
    auto* heading = new UILabel();
    heading->setTag(2);
    heading->setFont(UIFont::boldSystemFontOfSize(24));
    heading->setNumberOfLines(0);
    heading->setText(localizedString(QString::fromUtf8(p.heading)));
    contentView->addSubview(heading);
    int tag = 3;
    for (const char* text : p.paragraphs) {
        auto* label = new UILabel();
        label->setTag(tag++);
        label->setFont(UIFont::systemFontOfSize(17));
        label->setTextColor(UIColor::darkGrayColor());
        label->setNumberOfLines(0);
        label->setText(localizedString(QString::fromUtf8(text)));
        contentView->addSubview(label);
        bottomView = label;
    }
}

void QuovanUsingViewsVC::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    setScreenName(QStringLiteral("Using Quovan (Pro)"));
}

void QuovanUsingViewsVC::viewDidLayoutSubviews()
{
    AnalyticsTrackedViewController::viewDidLayoutSubviews();
    if (!scrollView || !contentView)
        return;
    const CGRect b = view()->bounds();
    scrollView->setFrame(b);
    // What constraints would do: the content column stacks its views top to bottom.
    const double margin = b.width() > 600 ? 60 : 24;
    const double w = std::max(0.0, b.width() - 2 * margin);
    double y = 24;
    for (UIView* v : contentView->subviews()) {
        if (auto* image = qobject_cast<UIImageView*>(v)) {
            image->setFrame(CGRect(margin, y, 32, 32));
            y += 44;
        } else {
            const double h = v->sizeThatFits(CGSize(w, 10000)).height();
            v->setFrame(CGRect(margin, y, w, h));
            y += h + 16;
        }
    }
    const double bottom = bottomView ? bottomView->frame().y() + bottomView->frame().height() : 0;
    contentView->setFrame(CGRect(0, 0, b.width(), bottom + 24));
    scrollView->setContentSize(CGSize(b.width(), bottom));
}

int QuovanUsingViewsVC::supportedInterfaceOrientations()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? UIInterfaceOrientationMaskAll
                                                                                        : UIInterfaceOrientationMaskPortrait;
}

} // namespace quovan
