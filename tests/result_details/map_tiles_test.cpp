// The map view's tiles from a loopback stand-in (never the public server),
// the disk cache, the connection limit and the grid it falls back on; the
// "Location" screen's region and pin.
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/MKMapTileLoader.h"
#include "platform/ui/MKMapView.h"
#include "speedtest/screens/TarvikLibDetailMapVC.h"
#include "tests/result_details/ResultScreens.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/TileStandIn.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Checks the tile loader, the map view that draws from it and the location screen, using a local
// server that records requests. Drawing is what starts fetches: grabView() paints the map, missing
// tiles are requested, and a later paint shows those that have arrived. The loader is one shared
// object with a memory and a disk cache, so TileSetting clears both before it sets an address.
// Tests then compare pixels, the number of requests and the number of cached files.
const CLLocationCoordinate2D kLondon{51.5074, -0.1278};
const QColor kTile(40, 120, 200);

// Gives a test a loader with nothing cached and the given address. Declare it after the tile
// server: locals are destroyed in reverse order, so the loader is reset while the server still
// exists.
struct TileSetting {
    explicit TileSetting(const QVariant& address)
    {
        MKMapTileLoader::shared().resetForTesting();
        // Resetting the loader does not empty the disk, so the folder is removed separately. The
        // whole tree below XDG_CACHE_HOME/quovan/tiles goes, so that variable has to point to a
        // folder meant for tests.
        QDir(qEnvironmentVariable("XDG_CACHE_HOME") + "/quovan/tiles").removeRecursively();
        UserDefaults::standard().setObject(address, MKMapTileLoader::kTileAddressKey);
    }
    ~TileSetting()
    {
        // The address goes before the reset, so the loader is left with neither address nor tiles.
        // Files on disk stay until the next TileSetting.
        UserDefaults::standard().removeObjectForKey(MKMapTileLoader::kTileAddressKey);
        MKMapTileLoader::shared().resetForTesting();
    }
};

// Searches the subfolders too, and gives 0 when the folder does not exist, as after a run where
// nothing was stored.
int cachedTiles()
{
    int n = 0;
    QDirIterator it(qEnvironmentVariable("XDG_CACHE_HOME") + "/quovan/tiles", {"*.png"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// An exact match, so a pixel blended with the background at a tile's edge counts as a miss. The
// seam check depends on this.
bool isTileColour(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == kTile;
}

TEST(MapTiles, DrawnFromTheTileAddressTwoAtATimeAndCached)
{
    TileStandIn tiles;
    ASSERT_TRUE(tiles.listen());
    // Slow replies make requests overlap; with instant ones the connection limit might never be
    // reached and the check on it further down would fail.
    tiles.setDelayMs(30);
    TileSetting setting(tiles.tileAddress());

    MKMapView map(CGRect(0, 0, 390, 400));
    map.setRegion(MKCoordinateRegionMakeWithDistance(kLondon, 1000, 1000));
    map.addAnnotation({kLondon, QString(), QString()});
    // In the usual 256-pixel tile grid, zoom 15 has about 2.97 m per pixel at this latitude and
    // zoom 16 about 1.49. The view needs 1000 / 390 = 2.56 m per point, so zoom 15 is used,
    // slightly enlarged.
    ASSERT_EQ(map.tileZoom(), 15) << "1000 m across 390 points";
    QImage shot;
    // Each poll paints again, since a tile that arrives is only seen in a new picture. The fourth
    // corner is left out because the attribution covers it.
    ASSERT_TRUE(waitUntil([&] {
        shot = grabView(&map);
        return isTileColour(shot, 5, 5) && isTileColour(shot, 384, 5) && isTileColour(shot, 5, 394);
    })) << tiles.requests().size() << " tile requests";
    EXPECT_TRUE(map.drewTiles());
    saveScreenshotIfAsked(shot, "map_tiles");
    // Tiles meet without seams, across and down.
    int seams = 0;
    // Each pixel that is not the tile colour adds one, so even a gap one pixel wide between two
    // tiles is found.
    for (int x = 0; x < 390; ++x)
        seams += !isTileColour(shot, x, 5);
    for (int y = 0; y < 380; ++y)
        seams += !isTileColour(shot, 5, y);
    EXPECT_EQ(seams, 0);

    const int asked = int(tiles.requests().size());
    EXPECT_GE(asked, 3);
    // Equal, not merely at most: the loader must use all the connections it is allowed and no
    // more.
    EXPECT_EQ(tiles.mostPendingAtOnce(), MKMapTileLoader::kMaxConnections);
    const QRegularExpression path(QStringLiteral("^/15/(\\d+)/(\\d+)\\.png$"));
    bool centreAsked = false;
    for (const TileStandIn::Request& r : tiles.requests()) {
        const auto m = path.match(r.path);
        ASSERT_TRUE(m.hasMatch()) << r.path.toStdString();
        // (-0.1278 + 180) / 360 * 32768 = 16372.37, which lies in column 16372.
        centreAsked = centreAsked || m.captured(1) == QStringLiteral("16372");
        EXPECT_TRUE(r.userAgent.startsWith("quovan/")) << r.userAgent.toStdString();
    }
    EXPECT_TRUE(centreAsked) << "longitude -0.1278 lies in column 16372 at zoom 15";
    // The pin stays on top of the tiles, at the centre.
    EXPECT_EQ(map.convertCoordinate(kLondon), CGPoint(195, 200));
    // The pin's tip marks the coordinate, so its red head is looked for 25 points higher.
    EXPECT_EQ(shot.pixelColor(195, 200 - 25), QColor(Qt::red));
    // The attribution's light box in the bottom right corner.
    EXPECT_GT(shot.pixelColor(388, 398).lightness(), 200);

    // A new view of the same place (tiles gone from memory) comes from the disk cache.
    EXPECT_EQ(cachedTiles(), asked);
    // Empties the memory but leaves the files, so what the next view draws has to come from disk.
    MKMapTileLoader::shared().resetForTesting();
    MKMapView again(CGRect(0, 0, 390, 400));
    again.setRegion(MKCoordinateRegionMakeWithDistance(kLondon, 1000, 1000));
    // There is no waiting here: tiles on disk must already be in the first picture, unlike those
    // from the network.
    EXPECT_TRUE(isTileColour(grabView(&again), 5, 5));
    settle();
    EXPECT_EQ(tiles.requests().size(), asked);
}

TEST(MapTiles, WithoutTilesTheGridAndPinAreDrawnAndEachTileIsAskedOnce)
{
    using Mode = TileStandIn::Mode;
    // Three ways to fail: an error status, a reply that is not a picture, and a connection closed
    // without an answer.
    for (Mode mode : {Mode::NotFound, Mode::NotAnImage, Mode::CloseAtOnce}) {
        SCOPED_TRACE(int(mode));
        TileStandIn tiles;
        ASSERT_TRUE(tiles.listen());
        tiles.setMode(mode);
        TileSetting setting(tiles.tileAddress());
        MKMapView map(CGRect(0, 0, 390, 400));
        map.setRegion(MKCoordinateRegionMakeWithDistance(kLondon, 1000, 1000));
        map.addAnnotation({kLondon, QString(), QString()});
        grabView(&map);
        // Shows that the paint did start fetches; otherwise the wait below would succeed at once
        // and prove nothing.
        ASSERT_GT(MKMapTileLoader::shared().pendingFetches(), 0);
        ASSERT_TRUE(waitUntil([] { return MKMapTileLoader::shared().pendingFetches() == 0; }));
        const qsizetype asked = tiles.requests().size();
        // Painting again is what would repeat the requests if failures were not remembered.
        const QImage after = grabView(&map);
        settle(10);
        EXPECT_EQ(tiles.requests().size(), asked) << "a failed tile is not asked for again at once";
        EXPECT_FALSE(map.drewTiles());
        EXPECT_FALSE(isTileColour(after, 5, 5));
        EXPECT_EQ(after.pixelColor(195, 175), QColor(Qt::red)) << "the pin";
        EXPECT_GT(distinctColours(after), 3) << "grid lines and their labels";
        EXPECT_EQ(cachedTiles(), 0);
    }
}

TEST(MapTiles, OnlyTilesOfATileSizeAreTakenAndMemoryIsBoundByBytes)
{
    // A 4000 x 4000 tile of one colour is a small file that decodes to 61 MB.
    struct Case {
        int side;
        bool taken;
    };
    for (const Case& c : {Case{4000, false}, Case{300, false}, Case{512, true}, Case{256, true}}) {
        SCOPED_TRACE(c.side);
        TileStandIn tiles;
        ASSERT_TRUE(tiles.listen());
        tiles.setTileSide(c.side);
        TileSetting setting(tiles.tileAddress());
        MKMapTileLoader& loader = MKMapTileLoader::shared();
        // The first call has no tile to give but starts the fetch; the same call after the wait
        // returns the result.
        EXPECT_FALSE(loader.tile(3, 1, 1));
        ASSERT_TRUE(waitUntil([&] { return loader.pendingFetches() == 0; }));
        const std::optional<QImage> tile = loader.tile(3, 1, 1);
        EXPECT_EQ(tile.has_value(), c.taken);
        EXPECT_EQ(tile ? tile->width() : 0, c.taken ? c.side : 0);
        EXPECT_EQ(cachedTiles(), c.taken ? 1 : 0);
        // A 512 x 512 tile at four bytes a pixel takes 1 MB, so an accepted tile stays well below
        // 2 MB, while a 4000 x 4000 one kept by mistake would not.
        EXPECT_LE(loader.memoryBytes(), 2 << 20);
    }

    // More double-density tiles than the memory holds: the oldest go.
    TileStandIn tiles;
    ASSERT_TRUE(tiles.listen());
    tiles.setTileSide(512);
    // Clears the disk again, so the tile accepted in the loop's last case is not counted below.
    TileSetting setting(tiles.tileAddress());
    MKMapTileLoader& loader = MKMapTileLoader::shared();
    // Eight more tiles than the memory limit can hold, at 1 MB each, so some must be dropped
    // whatever the limit is.
    const int count = int(MKMapTileLoader::kMaxMemoryBytes / (512 * 512 * 4)) + 8;
    // The index is used as the tile column. Zoom 6 has 64 columns, so a larger memory limit that
    // pushes the count past 64 would need a higher zoom here.
    for (int i = 0; i < count; ++i) {
        loader.tile(6, i, 0);
        // One at a time, so tiles enter the memory in the order of their index.
        ASSERT_TRUE(waitUntil([&] { return loader.pendingFetches() == 0; }));
    }
    EXPECT_LE(loader.memoryBytes(), MKMapTileLoader::kMaxMemoryBytes);
    // Making room must drop only some tiles; emptying the memory each time it fills would leave it
    // far below the limit.
    EXPECT_GT(loader.memoryBytes(), MKMapTileLoader::kMaxMemoryBytes / 2);
    EXPECT_EQ(cachedTiles(), count) << "the disk keeps them all";
}

TEST(MapTiles, NoUsableAddressMeansNoRequestAtAll)
{
    TileStandIn tiles;
    ASSERT_TRUE(tiles.listen());
    // The rejected addresses use the port of the running server, so one accepted by mistake would
    // show up in its request list.
    const QString port = QString::number(QUrl(tiles.tileAddress()).port());
    const QVariant cases[] = {
        QVariant(),                                              // absent: no default outside the program
        QString(),                                               // set empty: tiles off
        QString("http://127.0.0.1:%1/tiles.png").arg(port),      // no placeholders
        QString("file:///tmp/{z}/{x}/{y}.png"),                  // not the web
        QString("ftp://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port), // not http(s)
        42,                                                      // not a text
    };
    for (const QVariant& address : cases) {
        SCOPED_TRACE(address.toString().toStdString());
        TileSetting setting(address);
        EXPECT_TRUE(MKMapTileLoader::shared().tileAddress().isEmpty());
        MKMapView map(CGRect(0, 0, 390, 400));
        map.setRegion(MKCoordinateRegionMakeWithDistance(kLondon, 1000, 1000));
        EXPECT_FALSE(isBlankImage(grabView(&map))) << "the grid";
        // Gives a request sent by mistake time to arrive before the next address is set.
        settle(5);
    }
    EXPECT_TRUE(tiles.requests().isEmpty());
}

// How many points of the map 1000 m take east-west and north-south at its centre.
std::pair<double, double> pointsPerKilometre(const MKMapView& map, CLLocationCoordinate2D centre)
{
    // 999 m: the region's own edges lie on the view's edges.
    const MKCoordinateSpan s = MKCoordinateRegionMakeWithDistance(centre, 999, 999).span;
    // Half the span goes to each side of the centre. convertCoordinate() gives nothing for a point
    // outside the view, which is why the distance is kept just under the full 1000 m.
    const auto w = map.convertCoordinate({centre.latitude, centre.longitude - s.longitudeDelta / 2});
    const auto e = map.convertCoordinate({centre.latitude, centre.longitude + s.longitudeDelta / 2});
    const auto n = map.convertCoordinate({centre.latitude + s.latitudeDelta / 2, centre.longitude});
    const auto so = map.convertCoordinate({centre.latitude - s.latitudeDelta / 2, centre.longitude});
    // The negative pair cannot be near a view's size, so the caller's checks fail without a
    // separate error path.
    if (!w || !e || !n || !so)
        return {-1, -1};
    // Dividing by 0.999 scales back to a full kilometre: on a view 390 points wide, 999 m take
    // 389.61 points, giving 390. South minus north is positive because y grows downwards.
    return {(e->x() - w->x()) / 0.999, (so->y() - n->y()) / 0.999};
}

TEST(LocationScreen, A1000MetreRegionAroundTheTestPlaceWithOneUntitledPin)
{
    TileSetting setting{QVariant(QString())}; // grid only
    const struct {
        std::optional<CLLocationCoordinate2D> loc;
        CLLocationCoordinate2D centre;
    } cases[] = {{kLondon, kLondon}, {std::nullopt, {0, 0}}};
    const struct {
        int idiom;
        int orientation;
    } layouts[] = {{UIUserInterfaceIdiomPhone, UIInterfaceOrientationPortrait},
                   {UIUserInterfaceIdiomPad, UIInterfaceOrientationPortrait},
                   {UIUserInterfaceIdiomPad, UIInterfaceOrientationLandscapeLeft}};
    for (const auto& c : cases) {
        for (const auto& layout : layouts) {
            SCOPED_TRACE(testing::Message() << "idiom " << layout.idiom << ", orientation " << layout.orientation);
            auto screen = std::make_shared<TarvikLibDetailMapVC>();
            screen->setLoc(c.loc);
            ScreenOnWindow shown(screen, layout.idiom);
            // The device is turned after the screen is shown, so the map has to follow a change of
            // size and keep its region.
            UIDevice::currentDevice()->setOrientation(layout.orientation);
            settle();
            MKMapView* map = screen->mapView();
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(map->frame(), screen->view()->bounds()) << "the map fills the screen";
            EXPECT_EQ(map->frame().width() > map->frame().height(), UIInterfaceOrientationIsLandscape(layout.orientation));
            const MKCoordinateRegion r = map->region();
            EXPECT_DOUBLE_EQ(r.center.latitude, c.centre.latitude);
            EXPECT_DOUBLE_EQ(r.center.longitude, c.centre.longitude);
            const MKCoordinateRegion expected = MKCoordinateRegionMakeWithDistance(c.centre, 1000, 1000);
            EXPECT_DOUBLE_EQ(r.span.latitudeDelta, expected.span.latitudeDelta);
            EXPECT_DOUBLE_EQ(r.span.longitudeDelta, expected.span.longitudeDelta);
            // As drawn: 1000 m span the view's narrower side, whatever its size.
            const auto [eastWest, northSouth] = pointsPerKilometre(*map, c.centre);
            const double narrower = std::min(map->frame().width(), map->frame().height());
            EXPECT_NEAR(eastWest, narrower, 1.0);
            EXPECT_NEAR(northSouth, narrower, 1.0);
            ASSERT_EQ(map->annotations().size(), 1u);
            EXPECT_TRUE(map->annotations()[0].title.isEmpty());
            const QImage shot = grabView(shown.window.get());
            EXPECT_FALSE(isBlankImage(shot));
            saveScreenshotIfAsked(shot, QString("location_%1_%2_%3").arg(c.loc ? "london" : "none").arg(layout.idiom).arg(layout.orientation));
            // Orientation belongs to the shared device, so it is put back before the next layout
            // creates its window.
            UIDevice::currentDevice()->setOrientation(UIInterfaceOrientationPortrait);
        }
    }
}

TEST(LocationScreen, TilesAreFetchedAtTheZoomThatShowsTheRegionOnEitherIdiom)
{
    TileStandIn tiles;
    ASSERT_TRUE(tiles.listen());
    TileSetting setting(tiles.tileAddress());
    // 1000 m at London's latitude: 390 points need zoom 15, 768 points zoom 16.
    for (const auto& [idiom, zoom] : {std::pair{int(UIUserInterfaceIdiomPhone), 15}, std::pair{int(UIUserInterfaceIdiomPad), 16}}) {
        SCOPED_TRACE(idiom);
        auto screen = std::make_shared<TarvikLibDetailMapVC>();
        screen->setLoc(kLondon);
        ScreenOnWindow shown(screen, idiom);
        // For 768 points the map needs 1000 / 768 = 1.30 m per point; zoom 16 with 1.49 is the
        // nearest level that is not finer.
        EXPECT_EQ(screen->mapView()->tileZoom(), zoom);
        // The server's list grows over both turns, so only requests from this position on belong
        // to the current idiom.
        const qsizetype before = tiles.requests().size();
        grabView(shown.window.get());
        ASSERT_TRUE(tiles.waitForRequests(int(before) + 1));
        for (qsizetype i = before; i < tiles.requests().size(); ++i)
            EXPECT_TRUE(tiles.requests()[i].path.startsWith(QStringLiteral("/%1/").arg(zoom))) << tiles.requests()[i].path.toStdString();
        // Fetches still running would be recorded in the next turn and fail its check with the
        // wrong zoom.
        ASSERT_TRUE(waitUntil([] { return MKMapTileLoader::shared().pendingFetches() == 0; }));
    }
}

} // namespace
} // namespace quovan
