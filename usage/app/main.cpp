// The program's entry: the application main loop with QuovanAppDelegate.
#include "platform/ui/MKMapTileLoader.h"
#include "platform/ui/UIApplication.h"
#include "usage/app/DisplayPlatform.h"
#include "usage/app/QuovanAppDelegate.h"
#include "usage/app/QuovanStoryboards.h"
#include "usage/app/TerminationSignals.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    using namespace quovan;
    // Before anything else, so that a signal during start-up is a normal quit too.
    TerminationSignals::catchSignals();
    DisplayPlatform::prepare();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quovan"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quovan"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quovan"));
    DisplayPlatform::reportFallback();

    // The two deliberate stops (the store cannot be opened, the final save
    // fails) end the process at once with a clear message and status 1;
    // the store's own log line has already been written.
    QuovanStore::setFailureHandler([](const QString& message) {
        std::fprintf(stderr, "quovan: %s\n", message.toLocal8Bit().constData());
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    });
    // A termination signal ends the loop: the background entry and the
    // termination then run as for any other quit. exit(), not quit(): quit
    // first closes the windows, and an activation still queued behind that
    // would bring the application back before it ends.
    TerminationSignals::install([](int) { QCoreApplication::exit(0); });
    // Only the program itself falls back on the public tile server; tests and
    // other users of the map view get no tiles unless "Map Tile Address" says where.
    MKMapTileLoader::setDefaultTileAddress(MKMapTileLoader::kPublicTileAddress);
    QuovanStoryboards::registerAll();
    const int result = UIApplicationMain(
        argc, argv, [] { return std::make_shared<QuovanAppDelegate>(); }, QuovanStoryboards::mainStoryboardName());

    // The model and the store hold a database connection, which must close
    // while Qt's SQL layer still exists, not among the exit handlers.
    QuovanUsageModel::releaseDefaultModel();
    QuovanStore::close();
    return result;
}
