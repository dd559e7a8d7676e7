#include "platform/services/WifiInfoBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace quovan {

bool systemBusHasService(const QString& service)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("NameHasOwner"));
    call << service;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kSystemBusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

QVariant systemBusProperty(const QString& service, const QString& path, const QString& interface,
                           const QString& property)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << property;
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, kSystemBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    const QVariant outer = reply.arguments().first();
    if (outer.canConvert<QDBusVariant>())
        return outer.value<QDBusVariant>().variant();
    return outer;
}

QStringList objectPathList(const QVariant& value)
{
    QStringList paths;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QDBusObjectPath p;
            arg >> p;
            paths.append(p.path());
        }
        arg.endArray();
    } else if (value.canConvert<QList<QDBusObjectPath>>()) {
        for (const QDBusObjectPath& p : value.value<QList<QDBusObjectPath>>())
            paths.append(p.path());
    }
    return paths;
}

} // namespace quovan
