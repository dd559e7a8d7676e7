#include "usage/app/DisplayPlatform.h"

#include <QGuiApplication>
#include <QList>
#include <cstdio>

namespace quovan {

namespace {
const QByteArray kOffscreen = QByteArrayLiteral("offscreen");
QByteArray g_list;

bool lists(const QList<QByteArray>& names, const QByteArray& platform)
{
    for (const QByteArray& n : names)
        if (n.trimmed().split(':').front() == platform) // "name:option=value" names too
            return true;
    return false;
}
} // namespace

QByteArray DisplayPlatform::platformList(const QByteArray& requested, const QByteArray& x11Display,
                                         const QByteArray& waylandDisplay)
{
    QList<QByteArray> names;
    for (const QByteArray& n : requested.split(';'))
        if (!n.trimmed().isEmpty())
            names.append(n.trimmed());
    if (names.isEmpty()) {
        if (!waylandDisplay.isEmpty())
            names.append(QByteArrayLiteral("wayland"));
        if (!x11Display.isEmpty())
            names.append(QByteArrayLiteral("xcb"));
    }
    if (!lists(names, kOffscreen))
        names.append(kOffscreen);
    return names.join(';');
}

QString DisplayPlatform::fallbackMessage(const QByteArray& platformList, const QString& platformName,
                                         const QByteArray& x11Display, const QByteArray& waylandDisplay)
{
    if (platformName != QLatin1String(kOffscreen) || platformList.split(';').front().trimmed().startsWith(kOffscreen))
        return QString();
    QString display = QString::fromLocal8Bit(!waylandDisplay.isEmpty() ? waylandDisplay : x11Display);
    if (display.isEmpty())
        display = QString::fromLocal8Bit(platformList.split(';').front());
    return QStringLiteral("quovan: cannot open the display \"%1\"; running without a window (offscreen): "
                          "usage is still sampled, notified and saved")
        .arg(display);
}

void DisplayPlatform::prepare()
{
    g_list = platformList(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
    qputenv("QT_QPA_PLATFORM", g_list);
}

void DisplayPlatform::reportFallback()
{
    const QString message =
        fallbackMessage(g_list, QGuiApplication::platformName(), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
    if (!message.isEmpty())
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace quovan
