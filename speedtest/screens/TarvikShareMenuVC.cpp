#include "speedtest/screens/TarvikShareMenuVC.h"

#include "platform/ui/UIView.h"

namespace quovan {

namespace {

constexpr double kWidth = 220, kRowHeight = 44, kGap = 10, kMargin = 8;

} // namespace

TarvikShareMenuVC::TarvikShareMenuVC() = default;

CGSize TarvikShareMenuVC::preferredContentSize()
{
    return CGSize(kWidth, 2 * kMargin + 6 * kRowHeight + 2 * kGap);
}

void TarvikShareMenuVC::loadView()
{
    UIViewController::loadView();
    UIView* root = view();
    root->setFrame(CGRect(QPointF(0, 0), preferredContentSize()));
    root->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    using Action = void (TarvikShareMenuVC::*)(QObject*);
    const struct {
        const char* title;
        Action action;
        int section;
    } items[] = {
        {"E-mail", &TarvikShareMenuVC::shareEmail, 0},    {"Facebook", &TarvikShareMenuVC::shareFacebook, 0},
        {"Twitter", &TarvikShareMenuVC::shareTwitter, 0}, {"Text Message", &TarvikShareMenuVC::shareMessage, 1},
        {"Copy Link", &TarvikShareMenuVC::copyLink, 1},   {"Close", &TarvikShareMenuVC::close, 2},
    };
    double y = kMargin;
    int lastSection = 0;
    for (const auto& item : items) {
        if (item.section != lastSection) {
            // A thin rule between the groups.
            auto* rule = new UIView(CGRect(kMargin, y + kGap / 2 - 0.5, kWidth - 2 * kMargin, 1));
            rule->setBackgroundColor(UIColor::separatorColor());
            root->addSubview(rule);
            y += kGap;
            lastSection = item.section;
        }
        auto* button = new UIButton(UIButtonTypeSystem, CGRect(kMargin, y, kWidth - 2 * kMargin, kRowHeight));
        button->setTitle(QString::fromUtf8(item.title));
        if (item.section == 2)
            button->setTitleColor(UIColor::darkGrayColor());
        button->addTarget(this, item.action, UIControlEventTouchUpInside);
        root->addSubview(button);
        buttons_.emplace_back(button);
        y += kRowHeight;
    }
}

void TarvikShareMenuVC::viewDidLoad()
{
    AnalyticsTrackedViewController::viewDidLoad();
    setScreenName(QStringLiteral("Share Menu (Pro)"));
}

std::vector<UIButton*> TarvikShareMenuVC::buttons() const
{
    std::vector<UIButton*> out;
    for (const auto& b : buttons_)
        out.push_back(b.data());
    return out;
}

void TarvikShareMenuVC::choose(int section, int row)
{
    // Held for the call: the delegate may drop this menu while it answers.
    const auto self = shared_from_this();
    if (auto d = delegate_)
        d->shareMenuViewDidSelectRowAtIndexPath(this, NSIndexPath::indexPathForRow(row, section));
}

void TarvikShareMenuVC::shareEmail(QObject*) { choose(0, 0); }
void TarvikShareMenuVC::shareFacebook(QObject*) { choose(0, 1); }
void TarvikShareMenuVC::shareTwitter(QObject*) { choose(0, 2); }
void TarvikShareMenuVC::shareMessage(QObject*) { choose(1, 0); }
void TarvikShareMenuVC::copyLink(QObject*) { choose(1, 1); }
void TarvikShareMenuVC::close(QObject*) { choose(2, 0); }

} // namespace quovan
