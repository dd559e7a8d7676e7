// The server chooser: rows and checkmarks, the stored choice read back by
// Python's plistlib, distances by locale, and bad site lists.
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "speedtest/engine/TarvikTcpSrvr.h"
#include "speedtest/screens/ServerCell.h"
#include "speedtest/screens/TarvikChooseSrvr.h"
#include "tests/result_details/ResultScreens.h"
#include "speedtest/screens/TarvikLibDetailMapVC.h"
#include "speedtest/screens/TarvikLibMeterStoryboard.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"

#include <QGeoCoordinate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quovan {
namespace {

QVariantMap site(const char* code, const char* city, const char* country, double lat, double lng)
{
    QVariantMap m{{"site", code}, {"country", country}, {"lat", lat}, {"lng", lng}};
    if (city)
        m.insert("city", city);
    return m;
}

struct SiteList {
    explicit SiteList(const QVariantList& sites, std::optional<QGeoCoordinate> fix = std::nullopt)
    {
        UserDefaults::standard().removeObjectForKey(TarvikTcpSrvr::kSelectedServerKey);
        TarvikTcpSrvr& locator = TarvikTcpSrvr::defaultModel();
        locator.saveSelectedServer(std::nullopt);
        locator.setCurrentLoc(fix);
        const QString path = dir.filePath("NdtSites.plist");
        writePlistFile(path, sites);
        TarvikTcpSrvr::setSiteListPathForTesting(path);
    }
    ~SiteList()
    {
        TarvikTcpSrvr::setSiteListPathForTesting(QString());
        TarvikTcpSrvr::defaultModel().setCurrentLoc(std::nullopt);
        TarvikTcpSrvr::defaultModel().saveSelectedServer(std::nullopt);
        QLocale::setDefault(QLocale::c());
    }
    QTemporaryDir dir;
};

const QVariantList kSites = {
    site("fra02", "Frankfurt", "DE", 50.11, 8.68),
    site("lhr01", "London", "GB", 51.51, -0.13),
    site("bad site!", "Nowhere", "XX", 10, 10), // no host name can be made of it
    site("ams03", nullptr, "NL", 52.37, 4.90),
};

UITableViewCell* rowCell(TarvikChooseSrvr& s, int row)
{
    return s.table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
}

std::vector<int> checkedRows(TarvikChooseSrvr& s)
{
    std::vector<int> rows;
    for (int r = 0; r < s.table()->numberOfRowsInSection(0); ++r)
        if (rowCell(s, r) && rowCell(s, r)->accessoryType() == UITableViewCellAccessoryCheckmark)
            rows.push_back(r);
    return rows;
}

QString storedSite()
{
    QString out;
    const int rc = runPython(QStringLiteral(R"PY(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    d = plistlib.load(f)
s = d.get('Selected Server')
print('none' if s is None else s['site'] + ' ' + s['fqdn'], end='')
)PY"),
                             {preferencesFilePath()}, &out);
    return rc == 0 ? out : QStringLiteral("python failed (%1): %2").arg(rc).arg(out);
}

TEST(ChooseServer, CheckmarksFollowTheChoiceWhichIsStoredAtOnce)
{
    SiteList list(kSites);
    auto screen = std::make_shared<TarvikChooseSrvr>();
    ScreenOnWindow shown(screen);
    TarvikChooseSrvr& s = *screen;
    ASSERT_EQ(s.table()->numberOfRowsInSection(0), 4) << "automatic and the three usable sites, in file order";
    EXPECT_EQ(rowCell(s, 0)->reuseIdentifier(), QStringLiteral("AutoCell"));
    const QStringList places = {"Frankfurt, DE", "London, GB", "NL"};
    for (int row = 1; row <= 3; ++row) {
        auto* cell = dynamic_cast<ServerCell*>(rowCell(s, row));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->loc->text(), places[row - 1]);
        EXPECT_EQ(cell->dist->text(), QStringLiteral("?")) << "no location fix";
    }
    EXPECT_EQ(checkedRows(s), std::vector<int>{0});
    EXPECT_FALSE(s.selSite());

    tapView(rowCell(s, 2));
    settle();
    EXPECT_EQ(checkedRows(s), std::vector<int>{2});
    EXPECT_EQ(s.selSite(), QStringLiteral("lhr01"));
    EXPECT_EQ(storedSite(), QStringLiteral("lhr01 ndt.iupui.mlab1.lhr01.measurement-lab.org"));
    EXPECT_EQ(shown.nav->topViewController(), screen.get()) << "the screen stays open";

    // Opened again, the stored choice is checked.
    auto reopened = std::make_shared<TarvikChooseSrvr>();
    ScreenOnWindow again(reopened);
    EXPECT_EQ(checkedRows(*reopened), std::vector<int>{2});

    tapView(rowCell(s, 0));
    settle();
    EXPECT_EQ(checkedRows(s), std::vector<int>{0});
    EXPECT_EQ(storedSite(), QStringLiteral("none"));
    EXPECT_FALSE(TarvikTcpSrvr::defaultModel().selectedServer());
}

TEST(ChooseServer, DistancesInKilometresOrMilesByLocale)
{
    const struct {
        const char* locale;
        const char* units;
        bool metric;
    } locales[] = {{"en_US", "miles", false}, {"en_GB", "miles", false}, {"de_DE", "km", true}};
    for (const auto& l : locales) {
        SCOPED_TRACE(l.locale);
        SiteList list(kSites, QGeoCoordinate(51.5074, -0.1278));
        QLocale::setDefault(QLocale(QString::fromLatin1(l.locale)));
        auto screen = std::make_shared<TarvikChooseSrvr>();
        ScreenOnWindow shown(screen);
        EXPECT_EQ(screen->isMetric(), l.metric);
        // Nearest first now that a fix is known.
        auto* nearest = dynamic_cast<ServerCell*>(rowCell(*screen, 1));
        ASSERT_NE(nearest, nullptr);
        EXPECT_EQ(nearest->loc->text(), QStringLiteral("London, GB"));
        EXPECT_EQ(nearest->units->text(), QString::fromLatin1(l.units));
        auto* far = dynamic_cast<ServerCell*>(rowCell(*screen, 3));
        ASSERT_NE(far, nullptr);
        EXPECT_EQ(far->loc->text(), QStringLiteral("Frankfurt, DE"));
        EXPECT_EQ(far->dist->text(), QString::fromLatin1(l.metric ? "638" : "396"));
    }
    const struct {
        QVariant metres;
        const char* km;
        const char* miles;
    } distances[] = {
        {12345, "12", "8"}, {12345.0, "12", "8"}, {499, "0", "0"}, {0, "?", "?"},
        {QVariant(), "?", "?"}, {"12345", "?", "?"}, {qQNaN(), "?", "?"}, {-5000, "?", "?"},
    };
    for (const auto& d : distances) {
        SCOPED_TRACE(d.metres.toString().toStdString());
        QVariantMap entry{{"site", "x"}};
        if (d.metres.isValid())
            entry.insert("distance", d.metres);
        EXPECT_EQ(TarvikChooseSrvr::distanceText(entry, true), QString::fromLatin1(d.km));
        EXPECT_EQ(TarvikChooseSrvr::distanceText(entry, false), QString::fromLatin1(d.miles));
    }
}

TEST(ChooseServer, AMissingOrBrokenSiteListLeavesTheAutomaticChoice)
{
    const char* contents[] = {nullptr, "not a plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>"};
    for (const char* content : contents) {
        SCOPED_TRACE(content ? content : "missing");
        SiteList list({});
        const QString path = list.dir.filePath("NdtSites.plist");
        QFile::remove(path);
        if (content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        auto screen = std::make_shared<TarvikChooseSrvr>();
        ScreenOnWindow shown(screen);
        ASSERT_EQ(screen->table()->numberOfRowsInSection(0), 1);
        EXPECT_EQ(checkedRows(*screen), std::vector<int>{0});
        tapView(rowCell(*screen, 0));
        settle();
        EXPECT_EQ(checkedRows(*screen), std::vector<int>{0});
    }
}

TEST(ChooseServer, StoryboardScenesAndScreenshotsInBothIdioms)
{
    registerTarvikLibMeterStoryboards();
    for (bool pad : {false, true}) {
        auto board = UIStoryboard::storyboardWithName(speedTestStoryboardName(pad));
        ASSERT_NE(board, nullptr);
        EXPECT_NE(dynamic_cast<TarvikChooseSrvr*>(board->instantiateViewControllerWithIdentifier("ChooseServer").get()), nullptr);
        EXPECT_NE(dynamic_cast<TarvikLibDetailMapVC*>(board->instantiateViewControllerWithIdentifier("Location").get()), nullptr);
    }
    SiteList list(kSites, QGeoCoordinate(51.5074, -0.1278));
    TarvikTcpSrvr::defaultModel().saveSelectedServer(kSites[0].toMap());
    for (int idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad})
    for (bool smallest : {false, true}) {
        SCOPED_TRACE(smallest ? "smallest" : "default size");
        auto screen = std::make_shared<TarvikChooseSrvr>();
        ScreenOnWindow shown(screen, idiom);
        if (smallest) {
            shown.window->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
            settle();
        }
        EXPECT_EQ(screen->table()->frame(), screen->view()->bounds());
        const QImage shot = grabView(shown.window.get());
        EXPECT_FALSE(isBlankImage(shot));
        EXPECT_TRUE(labelsFit(shown.window.get()));
        saveScreenshotIfAsked(shot, QString("choose_server_%1%2").arg(idiom).arg(smallest ? "_smallest" : ""));
    }
}

} // namespace
} // namespace quovan
