// The project's NDT test server as a program of its own, to try the speed
// test by hand on loopback:
//
//   quovan_ndt_server --address 127.0.0.1 --port 3001 --download-seconds 10 --upload-seconds 10
//
// then point the application at it ("Selected Server" or a site list whose
// host is the address). Ends on Ctrl-C or SIGTERM; each session is logged.
#include "tests/support/ndt/NdtTestServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("NDT test server on a loopback address"));
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("IPv4 address in 127.0.0.0/8."), QStringLiteral("ip"),
                                     QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Control port."), QStringLiteral("port"), QStringLiteral("3001"));
    const QCommandLineOption download(QStringLiteral("download-seconds"), QStringLiteral("How long the server sends."),
                                      QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption upload(QStringLiteral("upload-seconds"), QStringLiteral("How long the server reads."),
                                    QStringLiteral("seconds"), QStringLiteral("10"));
    parser.addOptions({address, port, download, upload});
    parser.process(app);

    bool ok = true;
    quovan::NdtServerScript script;
    script.address = parser.value(address).toLatin1();
    script.controlPort = parser.value(port).toInt(&ok);
    if (!ok || script.controlPort <= 0 || script.controlPort > 65535) {
        std::fprintf(stderr, "bad port: %s\n", qPrintable(parser.value(port)));
        return 2;
    }
    script.downloadSeconds = parser.value(download).toDouble(&ok);
    if (!ok || script.downloadSeconds <= 0) {
        std::fprintf(stderr, "bad download seconds: %s\n", qPrintable(parser.value(download)));
        return 2;
    }
    script.uploadSeconds = parser.value(upload).toDouble(&ok);
    if (!ok || script.uploadSeconds <= 0) {
        std::fprintf(stderr, "bad upload seconds: %s\n", qPrintable(parser.value(upload)));
        return 2;
    }
    script.checkUploadPattern = false;

    quovan::NdtTestServer server(script);
    if (!server.ok()) {
        std::fprintf(stderr, "cannot listen on %s port %d (a loopback address is required)\n", script.address.constData(),
                     script.controlPort);
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("NDT test server on %s port %d\n", script.address.constData(), server.port());
    std::fflush(stdout);
    while (!g_stop) {
        if (std::optional<quovan::NdtSessionLog> log = server.waitForSession(0.5)) {
            std::printf("session: %s; upload %lld bytes, download %lld bytes\n", qPrintable(log->events.join(QStringLiteral(", "))),
                        static_cast<long long>(log->uploadBytes), static_cast<long long>(log->downloadBytes));
            std::fflush(stdout);
        }
    }
    return 0;
}
