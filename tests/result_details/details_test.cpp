// The result details: rows and heights by idiom and isDel, the values of a
// record (and of a broken one), the location row opening the map, the share
// menu through the popover, and deleting.
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/MKMapTileLoader.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/engine/TarvikHistory.h"
#include "speedtest/screens/TarvikLibDetailCell.h"
#include "speedtest/screens/TarvikLibDetailMapVC.h"
#include "speedtest/screens/TarvikLibDetailsVC.h"
#include "speedtest/screens/TarvikLibMeterStoryboard.h"
#include "tests/result_details/ResultScreens.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/http/HttpStandIn.h"
#include "tests/support/QtWarnings.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <gtest/gtest.h>

QUOVAN_FAIL_TESTS_ON_QT_WARNINGS()

namespace quovan {
namespace {

using R = SpeedTestResult;

QVariantMap sample()
{
    return {
        {R::kTestName, QStringLiteral("Home Wi-Fi")},
        {R::kTestDate, QDateTime(QDate(2026, 12, 19), QTime(9, 30, 5))},
        {R::kInterface, 2},
        {R::kPing, 31.4},
        {R::kUploadRate, 1000000.0},
        {R::kDownloadRate, 2500000.0},
        {R::kUploadBytes, qint64(12345678)},
        {R::kDownloadBytes, qint64(25000000)},
        {R::kUploadTime, 10.04},
        {R::kDownloadTime, 9.96},
        {R::kServerIp, QStringLiteral("127.0.0.2")},
        {R::kClientExtIp, QStringLiteral("127.0.0.3")},
        {R::kClientIp, QStringLiteral("127.0.0.1")},
        {R::kServerCity, QStringLiteral("London")},
        {R::kServerCountry, QStringLiteral("GB")},
        {R::kClientLat, 51.5074},
        {R::kClientLng, -0.1278},
    };
}

struct Details {
    explicit Details(const QVariantMap& record, int idiom = UIUserInterfaceIdiomPhone, bool isDel = false)
    {
        UIView::setAnimationsEnabled(false);
        screen = std::make_shared<TarvikLibDetailsVC>();
        screen->setResults(record);
        screen->setIsDel(isDel);
        shown = std::make_unique<ScreenOnWindow>(screen, idiom);
    }
    ~Details()
    {
        shown.reset();
        UIView::setAnimationsEnabled(true);
    }
    TarvikLibDetailCell* row(int r) const { return dynamic_cast<TarvikLibDetailCell*>(cell(r)); }
    UITableViewCell* cell(int r) const
    {
        const NSIndexPath ip = NSIndexPath::indexPathForRow(r, 0);
        screen->table()->scrollToRowAtIndexPath(ip, UITableViewScrollPositionTop, false);
        return screen->table()->cellForRowAtIndexPath(ip);
    }
    std::shared_ptr<TarvikLibDetailsVC> screen;
    std::unique_ptr<ScreenOnWindow> shown;
};

TEST(ResultDetails, RowsAndHeightsByIdiomAndDeleteRows)
{
    const QStringList ids = {"NameCell", "ResultsCell", "DataResultsCell", "IpInfoCell", "LocationCell", "EmptyCell", "DelCell"};
    const struct {
        int idiom;
        bool isDel;
        std::vector<double> heights;
    } cases[] = {
        {UIUserInterfaceIdiomPhone, false, {70, 125, 155, 155, 100}},
        {UIUserInterfaceIdiomPad, false, {90, 155, 190, 190, 115}},
        {UIUserInterfaceIdiomPhone, true, {70, 125, 155, 155, 100, 15, 50}},
        {UIUserInterfaceIdiomPad, true, {90, 155, 190, 190, 115, 15, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "idiom " << c.idiom << ", isDel " << c.isDel);
        Details d(sample(), c.idiom, c.isDel);
        EXPECT_EQ(d.screen->biPad(), c.idiom == UIUserInterfaceIdiomPad);
        EXPECT_EQ(d.screen->screenName(), QStringLiteral("History Details (PRO)"));
        ASSERT_EQ(d.screen->table()->numberOfRowsInSection(0), int(c.heights.size()));
        for (int r = 0; r < int(c.heights.size()); ++r) {
            ASSERT_NE(d.cell(r), nullptr) << r;
            EXPECT_EQ(d.cell(r)->reuseIdentifier(), ids[r]);
            EXPECT_EQ(d.screen->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)).height(), c.heights[r]);
        }
        const QImage shot = grabView(d.shown->window.get());
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_TRUE(labelsFit(d.shown->window.get()));
        saveScreenshotIfAsked(shot, QString("result_details_%1_%2").arg(c.idiom).arg(c.isDel));
    }
}

TEST(ResultDetails, ValuesOfARecordAndOfABrokenOne)
{
    {
        Details d(sample());
        EXPECT_EQ(d.row(0)->iconView->image(), UIImage::imageNamed("WifiIconBlue32.png"));
        EXPECT_FALSE(d.row(0)->iconView->image().isNull());
        EXPECT_EQ(d.row(0)->txtLabel->text(), QStringLiteral("Home Wi-Fi"));
        EXPECT_FALSE(d.row(0)->txt2Label->text().isEmpty());
        EXPECT_EQ(d.row(1)->detailLabel->text(), QStringLiteral("31 ms"));
        EXPECT_EQ(d.row(1)->detail2Label->text(), QStringLiteral("8.00 Mbps"));
        EXPECT_EQ(d.row(1)->detail3Label->text(), QStringLiteral("20.00 Mbps"));
        EXPECT_EQ(d.row(2)->detailLabel->text(), QStringLiteral("11.77 MB"));
        EXPECT_EQ(d.row(2)->detail2Label->text(), QStringLiteral("10.0 sec"));
        EXPECT_EQ(d.row(2)->detail3Label->text(), QStringLiteral("23.84 MB"));
        EXPECT_EQ(d.row(2)->detail4Label->text(), QStringLiteral("10.0 sec"));
        EXPECT_EQ(d.row(3)->detailLabel->text(), QStringLiteral("Unknown")) << "no hops";
        EXPECT_EQ(d.row(3)->detail2Label->text(), QStringLiteral("127.0.0.2"));
        EXPECT_EQ(d.row(3)->detail3Label->text(), QStringLiteral("127.0.0.3"));
        EXPECT_EQ(d.row(3)->detail4Label->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(d.row(4)->detailLabel->text(), QStringLiteral("London, GB"));
        EXPECT_EQ(d.row(4)->detail2Label->text(), QStringLiteral("51.507, -0.128"));
    }
    {
        QVariantMap r = sample();
        r[R::kHops] = 12;
        r[R::kInterface] = 3;
        Details d(r);
        EXPECT_EQ(d.row(3)->detailLabel->text(), QStringLiteral("12 hops"));
        EXPECT_EQ(d.row(0)->iconView->image(), UIImage::imageNamed("CellIconBlack32.png"));
    }
    const QVariantMap broken = {
        {R::kTestName, 7},
        {R::kTestDate, QStringLiteral("today")},
        {R::kInterface, 9},
        {R::kPing, qQNaN()},
        {R::kUploadRate, QStringLiteral("fast")},
        {R::kDownloadRate, -qInf()},
        {R::kUploadBytes, qint64(-1)},
        {R::kDownloadBytes, 1.5},
        {R::kHops, QStringLiteral("12")},
        {R::kServerCountry, QStringLiteral("GB")},
        {R::kClientLat, 51.5},
    };
    Details d(broken);
    EXPECT_TRUE(d.row(0)->iconView->image().isNull());
    QStringList texts;
    for (int r = 0; r <= 4; ++r)
        for (UILabel* l : {d.row(r)->txtLabel.data(), d.row(r)->txt2Label.data(), d.row(r)->detailLabel.data(),
                           d.row(r)->detail2Label.data(), d.row(r)->detail3Label.data(), d.row(r)->detail4Label.data()})
            texts << l->text();
    for (const QString& t : texts)
        for (const char* bad : {"nan", "inf", "null", "EB", "-"})
            EXPECT_FALSE(t.contains(QString::fromLatin1(bad), Qt::CaseInsensitive)) << t.toStdString();
    EXPECT_TRUE(d.row(0)->txtLabel->text().isEmpty());
    EXPECT_TRUE(d.row(1)->detailLabel->text().isEmpty());
    EXPECT_TRUE(d.row(2)->detailLabel->text().isEmpty());
    EXPECT_EQ(d.row(3)->detailLabel->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(d.row(4)->detailLabel->text(), QStringLiteral("GB")) << "a server without a city";
    EXPECT_TRUE(d.row(4)->detail2Label->text().isEmpty()) << "one coordinate is no place";
}

TEST(ResultDetails, OnlyTheLocationRowWithCoordinatesOpensTheMap)
{
    UserDefaults::standard().setObject(QString(), MKMapTileLoader::kTileAddressKey);
    {
        Details d(sample());
        for (int r = 0; r <= 3; ++r) {
            tapView(d.cell(r));
            settle();
            EXPECT_EQ(d.shown->nav->viewControllers().size(), 1u) << "row " << r;
        }
        tapView(d.cell(4));
        settle();
        ASSERT_EQ(d.shown->nav->viewControllers().size(), 2u);
        auto* map = dynamic_cast<TarvikLibDetailMapVC*>(d.shown->nav->topViewController());
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(map->loc());
        EXPECT_EQ(map->loc()->latitude, double(float(51.5074)));
        EXPECT_EQ(map->loc()->longitude, double(float(-0.1278)));
        EXPECT_NEAR(map->mapView()->region().span.latitudeDelta, 1000 / 111320.0, 1e-12);
        ASSERT_EQ(map->mapView()->annotations().size(), 1u);
    }
    QVariantMap noFix = sample();
    noFix.remove(R::kClientLng);
    Details d(noFix);
    tapView(d.cell(4));
    settle();
    EXPECT_EQ(d.shown->nav->viewControllers().size(), 1u);
    UserDefaults::standard().removeObjectForKey(MKMapTileLoader::kTileAddressKey);
}

TEST(ResultDetails, TheShareMenuOpensInThePopoverAndItsChoiceIsShared)
{
    HttpStandIn service;
    ASSERT_TRUE(service.listen());
    service.setRoute("/submit/speed_result_share.php", HttpStandInRoute::text("https://share.test/r/7", 200, "text/plain"));
    UserDefaults::standard().setObject(service.baseUrl(), SpeedTestSettings::kSharingAddressKey);
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    Details d(sample());
    for (const auto& [button, posts] : {std::pair{5, 0}, std::pair{4, 1}}) { // close, then copy link
        d.screen->menuButton()->trigger();
        settle();
        ASSERT_NE(d.screen->popMenu(), nullptr);
        ASSERT_NE(d.screen->shareVC(), nullptr);
        EXPECT_EQ(d.screen->menuButton()->image(), UIImage::imageNamed("SystemMenuOpen.png"));
        const QImage shot = grabView(d.shown->window.get());
        saveScreenshotIfAsked(shot, QString("result_details_menu_%1").arg(button));
        EXPECT_TRUE(labelsFit(d.screen->shareVC()->view()));
        d.screen->menuButton()->trigger(); // a second menu is not stacked on the first
        tapView(d.screen->shareVC()->buttons()[button]);
        ASSERT_TRUE(waitUntil([&] { return d.screen->popMenu() == nullptr; }));
        EXPECT_TRUE(d.screen->menuButton()->image().isNull());
        EXPECT_EQ(d.screen->shareVC(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return service.requests().size() == posts; }));
        EXPECT_EQ(d.screen->lastShare() != nullptr, posts > 0);
    }
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == QStringLiteral("https://share.test/r/7"); }));
    UserDefaults::standard().removeObjectForKey(SpeedTestSettings::kSharingAddressKey);
}

TEST(ResultDetails, DeletingAsksAndRemovesOnlyTheNewerOfTwoEqualDates)
{
    QFile::remove(TarvikHistory::filePath());
    QVariantMap older = sample(), newer = sample();
    older[R::kTestName] = QStringLiteral("older");
    newer[R::kTestName] = QStringLiteral("newer");
    TarvikHistory().addItem(older);
    TarvikHistory().addItem(newer);
    Details d(newer, UIUserInterfaceIdiomPhone, true);
    auto screen = std::make_shared<UIViewController>();
    d.shown->nav->setViewControllers({screen, d.screen}, false); // the details above another screen
    settle();
    UIView* button = d.cell(6)->contentView()->viewWithTag(1);
    ASSERT_NE(button, nullptr);

    tapView(button);
    auto alerts = UIAlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), QStringLiteral("Delete Result"));
    EXPECT_EQ(alerts[0]->message(), QStringLiteral("Delete this result from history?"));
    alerts[0]->userTappedButtonAtIndex(0); // Cancel
    settle();
    EXPECT_EQ(TarvikHistory().history()->size(), 2);

    tapView(button);
    alerts = UIAlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), QStringLiteral("Delete"));
    alerts[0]->userTappedButtonAtIndex(1);
    settle();
    const auto left = TarvikHistory().history();
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1);
    EXPECT_EQ(left->front().toMap().value(R::kTestName).toString(), QStringLiteral("older"));
    EXPECT_EQ(d.shown->nav->topViewController(), screen.get()) << "the details are popped";
}

TEST(ResultDetailsScreenshots, TheTitleFitsInTheSmallestPhoneWindow)
{
    // The program's window keeps to its idiom's minimum.
    UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
    {
        UIWindow w;
        w.keepMinimumSizeOfIdiom();
        w.setFrame(CGRect(0, 0, 300, 450));
        EXPECT_EQ(w.frame().size(), UIWindow::minimumSizeForIdiom(UIUserInterfaceIdiomPhone));
    }
    // Shown from the history, with a back button and the menu button.
    auto from = std::make_shared<UIViewController>();
    from->setTitle(QStringLiteral("Speed Test"));
    Details d(sample(), UIUserInterfaceIdiomPhone, true);
    d.shown->nav->setViewControllers({from, d.screen}, false);
    UIWindow* w = d.shown->window.get();
    w->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(UIUserInterfaceIdiomPhone)));
    settle();
    UINavigationBar* bar = d.shown->nav->navigationBar();
    EXPECT_EQ(bar->titleText(), QStringLiteral("Result Details"));
    EXPECT_EQ(bar->shownTitle(), bar->titleText()) << "smaller, not cut";
    EXPECT_LT(bar->titleFont().pixelSize(), 17);
    EXPECT_GE(bar->titleFont().pixelSize(), 12);
    saveScreenshotIfAsked(grabView(w), QStringLiteral("result_details_smallest_phone"));
}

} // namespace
} // namespace quovan
