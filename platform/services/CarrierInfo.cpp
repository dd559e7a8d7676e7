#include "platform/services/CarrierInfo.h"

#include "platform/services/WifiInfoBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QXmlStreamReader>

namespace quovan {

namespace {

std::function<CarrierFacts()>& factsOverride()
{
    static std::function<CarrierFacts()> source;
    return source;
}

const QString kService = QStringLiteral("org.freedesktop.ModemManager1");
const QString kModemsPath = QStringLiteral("/org/freedesktop/ModemManager1/Modem");

// Object paths of the modems: the child nodes of the modem folder.
QStringList modemPaths()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kModemsPath,
                                                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                       QStringLiteral("Introspect"));
    const QDBusReply<QString> reply = QDBusConnection::systemBus().call(call, QDBus::Block, kSystemBusTimeoutMs);
    QStringList paths;
    if (!reply.isValid())
        return paths;
    QXmlStreamReader xml(reply.value());
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("node")) {
            if (depth == 1) {
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                if (!name.isEmpty() && !name.contains(QLatin1Char('/')))
                    paths.append(kModemsPath + QLatin1Char('/') + name);
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("node")) {
            --depth;
        }
    }
    return paths;
}

CarrierFacts factsFromModemManager()
{
    CarrierFacts facts;
    if (!systemBusHasService(kService))
        return facts;
    const QStringList modems = modemPaths();
    if (modems.isEmpty())
        return facts;
    const QString modem = modems.first();
    const QString gpp = kService + QStringLiteral(".Modem.Modem3gpp");
    const QVariant name = systemBusProperty(kService, modem, gpp, QStringLiteral("OperatorName"));
    if (name.typeId() == QMetaType::QString && !name.toString().isEmpty())
        facts.carrierName = name.toString();
    // "MCCMNC": three digits of country, two or three of network.
    const QString code = systemBusProperty(kService, modem, gpp, QStringLiteral("OperatorCode")).toString();
    bool digits = code.size() >= 5 && code.size() <= 6;
    for (QChar c : code)
        digits = digits && c.isDigit();
    if (digits) {
        facts.mobileCountryCode = code.left(3);
        facts.mobileNetworkCode = code.mid(3);
    }
    const QVariant quality =
        systemBusProperty(kService, modem, kService + QStringLiteral(".Modem"), QStringLiteral("SignalQuality"));
    if (quality.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = quality.value<QDBusArgument>();
        uint percent = 0;
        bool recent = false;
        arg.beginStructure();
        arg >> percent >> recent;
        arg.endStructure();
        facts.signalStrength = int(percent);
    }
    return facts;
}

} // namespace

CarrierFacts CarrierInfo::current()
{
    if (factsOverride())
        return factsOverride()();
    return factsFromModemManager();
}

void CarrierInfo::setSourceForTesting(std::function<CarrierFacts()> source)
{
    factsOverride() = std::move(source);
}

} // namespace quovan
