#include "speedtest/screens/TarvikLibMeterStoryboard.h"

#include "platform/ui/UILabel.h"
#include "speedtest/screens/TarvikChooseSrvr.h"
#include "speedtest/screens/TarvikLibDetailMapVC.h"
#include "speedtest/screens/TarvikLibMainVC.h"

namespace quovan {

namespace {

// PLACEHOLDER for a screen not built yet: its title only. Each scene that
// uses it is replaced by the real screen's factory line.
class SpeedTestPlaceholderScreen : public UIViewController {
public:
    explicit SpeedTestPlaceholderScreen(const QString& title) { setTitle(title); }
    void loadView() override
    {
        UIViewController::loadView();
        view()->setBackgroundColor(UIColor::groupTableViewBackgroundColor());
        auto* label = new UILabel(view()->bounds());
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setTextColor(UIColor::grayColor());
        label->setText(title());
        view()->addSubview(label);
    }
};

} // namespace

QString speedTestStoryboardName(bool pad)
{
    return pad ? QStringLiteral("TarvikLibMeter-iPad") : QStringLiteral("TarvikLibMeter-iPhone");
}

void defineTarvikLibMeterStoryboard(UIStoryboard& sb, const SpeedTestNavigationFactory& makeNavigation)
{
    sb.addScene(QStringLiteral("SpeedTest"), [] { return std::make_shared<TarvikLibMainVC>(); });
    sb.addScene(QStringLiteral("SpeedTestNav"), [makeNavigation](UIStoryboard& board) -> UIViewControllerPtr {
        UIViewControllerPtr root = board.instantiateViewControllerWithIdentifier(QStringLiteral("SpeedTest"));
        if (makeNavigation)
            return makeNavigation(std::move(root));
        return std::make_shared<UINavigationController>(std::move(root));
    });
    sb.setInitialScene(QStringLiteral("SpeedTestNav"));

    // Screens opened from the test screen and the result details.
    sb.addScene(QStringLiteral("ShareMenu"), [] { return std::make_shared<SpeedTestPlaceholderScreen>(QStringLiteral("Share")); });              // PLACEHOLDER
    sb.addScene(QStringLiteral("Result Details"), [] { return std::make_shared<SpeedTestPlaceholderScreen>(QStringLiteral("Details")); });    // PLACEHOLDER
    sb.addScene(QStringLiteral("Location"), [] { return std::make_shared<TarvikLibDetailMapVC>(); });
    sb.addScene(QStringLiteral("ChooseServer"), [] { return std::make_shared<TarvikChooseSrvr>(); });
}

void registerTarvikLibMeterStoryboards(const SpeedTestNavigationFactory& makeNavigation)
{
    for (bool pad : {false, true})
        UIStoryboard::registerStoryboard(speedTestStoryboardName(pad), [makeNavigation](UIStoryboard& sb) {
            defineTarvikLibMeterStoryboard(sb, makeNavigation);
        });
}

} // namespace quovan
