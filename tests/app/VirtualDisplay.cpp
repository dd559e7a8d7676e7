/*
 * Runs an Xvfb server as a child process and works its windows through the command line tools
 * xdotool and xwd. start() must succeed first, because it sets the display name that run() hands
 * to each tool. Window lookup, clicks and captures then go through run(), which turns a timeout, a
 * crash or a non-zero exit code into false. A capture is decoded from the dump's bytes by
 * imageFromWindowDump. The destructor ends the server.
 */
#include "tests/app/VirtualDisplay.h"

#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

namespace quovan {

namespace {

// A display number is taken when its lock file or its socket exists.
bool displayTaken(int number)
{
    if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        return true;
    QFile sockets(QStringLiteral("/proc/net/unix"));
    // The line break in the searched text ends the number, so "X60" is not found in a line ending
    // in "X600". Abstract sockets are listed here too, which a look into /tmp would miss.
    return sockets.open(QIODevice::ReadOnly) &&
           QString::fromLatin1(sockets.readAll()).contains(QStringLiteral(".X11-unix/X%1\n").arg(number));
}

} // namespace

VirtualDisplay::~VirtualDisplay()
{
    if (server_.state() != QProcess::NotRunning) {
        // Asking first lets the server remove its lock file and socket, which would otherwise make
        // the number look taken to a later start. It is killed if it has not ended within 5
        // seconds.
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
}

bool VirtualDisplay::start()
{
    // The tools are looked for before the server starts, so a missing one is named here and not
    // met later as a click or capture that fails.
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            why_ = QStringLiteral("%1 is not installed (scripts/deps.sh installs it)").arg(QString::fromLatin1(tool));
            return false;
        }
    for (int number = 60; number <= 69; ++number) {
        if (displayTaken(number))
            continue;
        // The server writes the number on standard output once it takes connections.
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1280x1100x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp"), QStringLiteral("-displayfd"), QStringLiteral("1")});
        QByteArray said;
        // The number can arrive in pieces, so output is gathered up to the line break. The wait
        // also ends when the server exits or says nothing for 20 seconds.
        while (server_.waitForReadyRead(20000)) {
            said += server_.readAllStandardOutput();
            if (said.endsWith('\n'))
                break;
        }
        // Another program may take the number between the look and the start; the server then does
        // not report it, and the next number is tried.
        if (said.trimmed() == QByteArray::number(number)) {
            name_ = QStringLiteral(":%1").arg(number);
            return true;
        }
        server_.kill();
        // The process must have ended before the same QProcess can be started again for the next
        // number.
        server_.waitForFinished(5000);
    }
    why_ = QStringLiteral("no X server would start on a free display of :60 to :69");
    return false;
}

bool VirtualDisplay::run(const QString& program, const QStringList& args, QByteArray* out, int ms)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    // The time limit covers the tool's whole run, and a tool that could not be started also ends
    // here.
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

quint32 VirtualDisplay::waitForWindow(const QString& title, int ms)
{
    QByteArray out;
    // xdotool reads the name as a regular expression; the anchors keep "Quovan" from matching a
    // longer title such as "Quovan Help".
    const QString exact = QLatin1Char('^') + title + QLatin1Char('$');
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), exact},
             &out, ms))
        return 0;
    // With several matches the first line counts. Empty output converts to 0, the same answer as
    // for no window.
    return out.split('\n').value(0).trimmed().toUInt();
}

bool VirtualDisplay::click(quint32 window, QPoint at)
{
    // Both actions go in one xdotool call: the pointer is moved relative to the window, then
    // button 1 is pressed where it stands.
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                                           QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                                           QStringLiteral("1")});
}

QImage VirtualDisplay::capture(quint32 window)
{
    QByteArray dump;
    if (!run(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), QString::number(window)}, &dump))
        return QImage();
    return imageFromWindowDump(dump);
}

QImage imageFromWindowDump(const QByteArray& dump)
{
    // The header: 25 big-endian 32-bit fields, then the window's name.
    constexpr int kFields = 25;
    // 25 fields of 4 bytes make 100 bytes; a shorter dump cannot be read as a header.
    if (dump.size() < kFields * 4)
        return QImage();
    quint32 h[kFields];
    for (int i = 0; i < kFields; ++i)
        h[i] = qFromBigEndian<quint32>(dump.constData() + i * 4);
    const quint32 headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5], byteOrder = h[7],
                  bitsPerPixel = h[11], bytesPerLine = h[12], red = h[14], green = h[15], blue = h[16], colours = h[19];
    constexpr quint32 kZPixmap = 2;
    // The pixel loop below relies on these checks: four bytes per pixel, red, green and blue in
    // that order, and lines at least as long as their pixels. The size limits keep the conversions
    // to int in range.
    if (version != 7 || format != kZPixmap || bitsPerPixel != 32 || red != 0xff0000 || green != 0xff00 || blue != 0xff ||
        width == 0 || height == 0 || width > 10000 || height > 10000 || bytesPerLine < width * 4)
        return QImage();
    // The pixels follow the header and a colour table of 12 bytes per entry: a header of 160 bytes
    // and 256 colours put them at 160 + 3072 = 3232. The sum is 64-bit so that large header values
    // cannot wrap round and pass the length check.
    const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
    if (offset + qint64(bytesPerLine) * height > dump.size())
        return QImage();
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        // Lines are stepped by bytesPerLine and not by width * 4, since a line may have padding at
        // its end.
        const char* line = dump.constData() + offset + qint64(y) * bytesPerLine;
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const quint32 v = byteOrder == 0 ? qFromLittleEndian<quint32>(line + x * 4) : qFromBigEndian<quint32>(line + x * 4);
            // The unused top byte is replaced by ff, as Format_RGB32 expects: the little-endian
            // bytes 33 22 11 00 are read as 00112233 and stored as ff112233.
            to[x] = 0xff000000u | (v & 0xffffffu);
        }
    }
    return image;
}

} // namespace quovan
