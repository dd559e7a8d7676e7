// Painting the location map at the phone's size: from tiles held in memory
// (after they came once from a loopback stand-in) and as the grid alone.
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/MKMapTileLoader.h"
#include "platform/ui/MKMapView.h"
#include "tests/support/BenchMain.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/TileStandIn.h"

#include <QDeadlineTimer>

namespace quovan {
namespace {

void mapPaint(benchmark::State& state)
{
    const bool tiles = state.range(0) != 0;
    TileStandIn standIn;
    standIn.listen();
    UserDefaults::standard().setObject(tiles ? standIn.tileAddress() : QString(), MKMapTileLoader::kTileAddressKey);
    MKMapTileLoader::shared().resetForTesting();
    MKMapView map(CGRect(0, 0, 390, 800));
    const CLLocationCoordinate2D london{51.5074, -0.1278};
    map.setRegion(MKCoordinateRegionMakeWithDistance(london, 1000, 1000));
    map.addAnnotation({london, QString(), QString()});
    grabView(&map);
    QDeadlineTimer deadline(5000);
    while (tiles && MKMapTileLoader::shared().pendingFetches() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(grabView(&map));
    state.SetLabel(map.drewTiles() ? "tiles" : "grid");
    UserDefaults::standard().removeObjectForKey(MKMapTileLoader::kTileAddressKey);
}
BENCHMARK(mapPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quovan

// Tiles go to the run's own cache folder, never to the user's.
QUOVAN_WIDGETS_BENCHMARK_MAIN()
