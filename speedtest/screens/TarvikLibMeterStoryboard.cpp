/*
 * Supplies builders, kept under identifiers, that make the speed-test screens, and registers the
 * same set under the iPhone and iPad names. The test screen starts inside its navigation stack:
 * that scene asks the board for "SpeedTest" and wraps what it gets, so the identifier has to match
 * in both places. The screens opened later are made as bare controllers.
 */
#include "speedtest/screens/TarvikLibMeterStoryboard.h"

#include "speedtest/screens/TarvikChooseSrvr.h"
#include "speedtest/screens/TarvikLibDetailMapVC.h"
#include "speedtest/screens/TarvikLibDetailsVC.h"
#include "speedtest/screens/TarvikLibMainVC.h"
#include "speedtest/screens/TarvikShareMenuVC.h"

namespace quovan {

QString speedTestStoryboardName(bool pad)
{
    return pad ? QStringLiteral("TarvikLibMeter-iPad") : QStringLiteral("TarvikLibMeter-iPhone");
}

void defineTarvikLibMeterStoryboard(UIStoryboard& sb, const SpeedTestNavigationFactory& makeNavigation)
{
    sb.addScene(QStringLiteral("SpeedTest"), [] { return std::make_shared<TarvikLibMainVC>(); });
    // makeNavigation is captured by value because this builder can run after the caller's
    // argument, or the temporary default, is gone. An empty function tests false, and the root
    // then gets a plain UINavigationController.
    sb.addScene(QStringLiteral("SpeedTestNav"), [makeNavigation](UIStoryboard& board) -> UIViewControllerPtr {
        UIViewControllerPtr root = board.instantiateViewControllerWithIdentifier(QStringLiteral("SpeedTest"));
        if (makeNavigation)
            return makeNavigation(std::move(root));
        return std::make_shared<UINavigationController>(std::move(root));
    });
    sb.setInitialScene(QStringLiteral("SpeedTestNav"));

    // Screens opened from the test screen and the result details.
    sb.addScene(QStringLiteral("ShareMenu"), [] { return std::make_shared<TarvikShareMenuVC>(); });
    sb.addScene(QStringLiteral("Result Details"), [] { return std::make_shared<TarvikLibDetailsVC>(); });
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
