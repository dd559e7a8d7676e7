#include "toolkit/net/VazDevice.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kernel/BootTime.h"
#include "platform/kernel/InterfaceRoles.h"
#include "platform/kernel/LinkCounters.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QSysInfo>
#include <QUuid>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/ether.h>

namespace quovan {

namespace {

std::mutex g_sourceLock;
VazDevice::AddressListSource g_listSource;
VazDevice::AddressListRelease g_listRelease;
std::unique_ptr<DeviceFactSources> g_facts;

DeviceFactSources facts()
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    return g_facts ? *g_facts : DeviceFactSources::system();
}

QString readLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool startsWith(const QByteArray& name, const char* prefix)
{
    return qstrnicmp(name.constData(), prefix, std::strlen(prefix)) == 0;
}

int family(const ifaddrs* entry)
{
    return entry && entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
}

const in_addr* ip4Of(const sockaddr* address)
{
    return address && address->sa_family == AF_INET ? &reinterpret_cast<const sockaddr_in*>(address)->sin_addr
                                                    : nullptr;
}

// Version texts compared part by part as numbers ("10.2" is above "6.0").
int compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 l = i < left.size() ? left[i].toLongLong() : 0;
        const qint64 r = i < right.size() ? right[i].toLongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

const QString kIdentifierKey = QStringLiteral("Device Identifier");

} // namespace

DeviceFactSources DeviceFactSources::system()
{
    DeviceFactSources s;
    s.name = [] { return QSysInfo::machineHostName(); };
    s.systemName = [] { return QSysInfo::productType(); };
    s.systemVersion = [] { return QSysInfo::productVersion(); };
    s.model = [] {
        const QString product = readLine(QStringLiteral("/sys/class/dmi/id/product_name"));
        return product.isEmpty() ? QSysInfo::currentCpuArchitecture() : product;
    };
    return s;
}

VazDevice::VazDevice()
{
    findInterface();
    findInterfaceStats();
    findRebootDate();
}

VazDevice::~VazDevice()
{
    releaseList();
}

VazDevice& VazDevice::defaultDevice()
{
    static VazDevice shared; // made once, under the language's initialisation lock
    return shared;
}

void VazDevice::setAddressListSourceForTesting(AddressListSource source, AddressListRelease release)
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    g_listSource = std::move(source);
    g_listRelease = std::move(release);
}

void VazDevice::setFactSourcesForTesting(const DeviceFactSources* sources)
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    g_facts = sources ? std::make_unique<DeviceFactSources>(*sources) : nullptr;
}

void VazDevice::releaseList()
{
    if (interfaceData_ && release_)
        release_(interfaceData_);
    interfaceData_ = nullptr;
    release_ = nullptr;
}

QByteArray VazDevice::slotName(int index) const
{
    const ifaddrs* entry = ifInet_[index].ip4;
    for (const auto& [e, name] : names_)
        if (e == entry)
            return name;
    return {};
}

bool VazDevice::findInterface()
{
    releaseList();
    ifCount_ = 0;
    for (interface_data& slot : ifInet_)
        slot = interface_data{};
    names_.clear();
    selMac_ = nullptr; // it pointed into the list just released

    {
        std::lock_guard<std::mutex> lock(g_sourceLock);
        if (g_listSource) {
            interfaceData_ = g_listSource();
            release_ = g_listRelease;
        } else {
            if (::getifaddrs(&interfaceData_) != 0)
                interfaceData_ = nullptr;
            release_ = [](ifaddrs* list) { ::freeifaddrs(list); };
        }
    }
    if (!interfaceData_)
        return false;

    // The names the system sees: Wi-Fi and cellular roles mapped.
    QStringList hostNames;
    for (const ifaddrs* e = interfaceData_; e; e = e->ifa_next)
        if (e->ifa_name && !hostNames.contains(QString::fromLatin1(e->ifa_name)))
            hostNames.append(QString::fromLatin1(e->ifa_name));
    const QStringList mapped = mapInterfaceNames(hostNames);
    for (const ifaddrs* e = interfaceData_; e; e = e->ifa_next) {
        const qsizetype i = e->ifa_name ? hostNames.indexOf(QString::fromLatin1(e->ifa_name)) : -1;
        names_.emplace_back(e, i >= 0 ? mapped[i].toLatin1() : QByteArray());
    }

    ifCount_ = 2;
    for (const auto& [entry, name] : names_) {
        if (ifCount_ > kSlots - 1)
            break;
        if (family(entry) != AF_INET)
            continue;
        // The Wi-Fi slot takes only the interface of the Wi-Fi role; a wired
        // "enp..." link is no Wi-Fi because of its first two letters.
        if (sameName(name, "en0")) {
            if (!ifInet_[0].ip4)
                ifInet_[0].ip4 = entry;
        } else if (startsWith(name, "en")) {
            continue; // another "en" interface is in no slot
        } else if (startsWith(name, "pdp_ip0")) {
            ifInet_[1].ip4 = entry;
        } else {
            ifInet_[ifCount_++].ip4 = entry;
        }
    }
    for (const auto& [entry, name] : names_) {
        const int f = family(entry);
        if (f != AF_PACKET && f != AF_INET6)
            continue;
        for (int i = 0; i < ifCount_; ++i) {
            if (ifInet_[i].ip4 && sameName(slotName(i), name)) {
                (f == AF_PACKET ? ifInet_[i].ether : ifInet_[i].ip6) = entry;
                break;
            }
        }
    }
    for (int candidate : {0, 1, 2}) {
        if (ifInet_[candidate].ip4) {
            ifInet_[candidate].bActive = true;
            break;
        }
    }
    return true;
}

bool VazDevice::findInterfaceStats()
{
    std::vector<LinkCounters> links;
    if (defaultCounterSource()->readLinks(links) != CounterReadOk)
        return false;
    for (const LinkCounters& link : links) {
        const QByteArray name = link.name.toLatin1().left(32);
        for (int i = 0; i < ifCount_; ++i) {
            if (!ifInet_[i].ip4 || !sameName(slotName(i), name))
                continue;
            interface_data& slot = ifInet_[i];
            slot.outPackets = link.txPackets;
            slot.inPackets = link.rxPackets;
            slot.outBytes = link.txBytes;
            slot.inBytes = link.rxBytes;
            slot.inErrors = link.rxErrors;
            slot.outErrors = link.txErrors;
            slot.collisions = link.collisions;
            break;
        }
    }
    return true;
}

QDateTime VazDevice::findRebootDate()
{
    const BootTimeSource source = defaultBootTimeSource();
    const std::optional<qint64> seconds = source ? source() : std::nullopt;
    if (!seconds)
        return {};
    reboot_ = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
    return reboot_;
}

QString VazDevice::name() const { return facts().name(); }
QString VazDevice::systemName() const { return facts().systemName(); }
QString VazDevice::model() const { return facts().model(); }
QString VazDevice::systemVersion() const { return facts().systemVersion(); }

QString VazDevice::uniqueIdentifier() const
{
    if (compareVersions(systemVersion(), QStringLiteral("6.0")) < 0)
        return {};
    // Made once per installation, then kept in the user defaults.
    UserDefaults& defaults = UserDefaults::standard();
    if (const std::optional<QString> known = defaults.stringForKey(kIdentifierKey); known && !known->isEmpty())
        return *known;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults.setObject(made, kIdentifierKey);
    defaults.synchronize();
    return made;
}

QString VazDevice::batteryLevel() const
{
    const QDir dir(facts().powerSupplyDir);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString base = dir.filePath(entry);
        if (readLine(base + QStringLiteral("/type")) != QLatin1String("Battery"))
            continue;
        bool ok = false;
        const double percent = readLine(base + QStringLiteral("/capacity")).toDouble(&ok);
        if (!ok)
            continue;
        const QString status = readLine(base + QStringLiteral("/status"));
        QString state;
        if (status == QLatin1String("Discharging"))
            state = QStringLiteral("Unplugged");
        else if (status == QLatin1String("Charging"))
            state = QStringLiteral("Charging");
        else if (status == QLatin1String("Full"))
            state = QStringLiteral("Full");
        char level[32];
        std::snprintf(level, sizeof level, "%2.0f%%", std::clamp(percent, 0.0, 100.0));
        return QString::fromLatin1(level) + QStringLiteral(" - ") + state;
    }
    return QStringLiteral("Level Disabled"); // no battery to monitor
}

QString VazDevice::rebootDate() const
{
    if (!reboot_.isValid())
        return {};
    return QLocale::c().toString(Calendar::toLocal(reboot_), QStringLiteral("MMM d, yyyy, h:mm:ss AP"));
}

QString VazDevice::rebootElapsedTime() const
{
    if (!reboot_.isValid())
        return {};
    // Calendar days first (a day across a daylight-saving change is 23 or 25
    // hours), then hours, minutes and seconds of the rest.
    const QDateTime now = Clock::now();
    const bool ahead = reboot_ > now; // a boot time in the future counts down
    const QDateTime from = Calendar::toLocal(ahead ? now : reboot_);
    const QDateTime to = Calendar::toLocal(ahead ? reboot_ : now);
    qint64 days = Calendar::wholeDaysBetween(from, to);
    while (days > 0 && Calendar::addDays(from, days) > to)
        --days;
    while (Calendar::addDays(from, days + 1) <= to)
        ++days;
    qint64 rest = Calendar::addDays(from, days).secsTo(to);
    const int sign = ahead ? -1 : 1;
    const int d = sign * static_cast<int>(days);
    const int h = sign * static_cast<int>(rest / 3600);
    const int m = sign * static_cast<int>(rest / 60 % 60);
    const int s = sign * static_cast<int>(rest % 60);
    return QString::asprintf("%d days (%d hr %d min %d sec)", d, h, m, s);
}

const ifaddrs* VazDevice::getInterface(int index)
{
    if (index < 0 || index >= ifCount_) {
        selPos_ = -1;
        return nullptr;
    }
    selPos_ = index;
    return ifInet_[index].ip4;
}

bool VazDevice::isActive() const
{
    return selPos_ >= 0 && ifInet_[selPos_].bActive;
}

QString VazDevice::ifName() const
{
    if (selPos_ < 0 || !ifInet_[selPos_].ip4)
        return {};
    const QString name = QString::fromLatin1(slotName(selPos_));
    if (selPos_ == 1)
        return QStringLiteral("Cellular (%1)").arg(name);
    if (selPos_ == 0)
        return QStringLiteral("WiFi (%1)").arg(name);
    // Linux calls its loopback "lo": the flag says what it is.
    if (name.compare(QLatin1String("lo0"), Qt::CaseInsensitive) == 0 || (ifInet_[selPos_].ip4->ifa_flags & IFF_LOOPBACK))
        return QStringLiteral("Loopback (lo0)");
    return name;
}

QString VazDevice::ifMacStr()
{
    if (selPos_ < 0 || !ifInet_[selPos_].ether)
        return {};
    const auto* link = reinterpret_cast<const sockaddr_ll*>(ifInet_[selPos_].ether->ifa_addr);
    if (link->sll_halen == 0 || link->sll_hatype != ARPHRD_ETHER)
        return {};
    selMac_ = link->sll_addr;
    ether_addr mac;
    std::memcpy(mac.ether_addr_octet, link->sll_addr, sizeof mac.ether_addr_octet);
    char text[24];
    return QString::fromLatin1(::ether_ntoa_r(&mac, text));
}

QString VazDevice::ip4AddrStr() const
{
    if (selPos_ < 0 || !ifInet_[selPos_].ip4)
        return {};
    const in_addr* address = ip4Of(ifInet_[selPos_].ip4->ifa_addr);
    return address ? QString::fromLatin1(::inet_ntoa(*address)) : QString();
}

QString VazDevice::ip4MaskStr() const
{
    if (selPos_ < 0 || !ifInet_[selPos_].ip4)
        return {};
    const in_addr* mask = ip4Of(ifInet_[selPos_].ip4->ifa_netmask);
    return mask ? QString::fromLatin1(::inet_ntoa(*mask)) : QString();
}

QString VazDevice::ip6AddrStr() const
{
    if (selPos_ < 0 || !ifInet_[selPos_].ip6)
        return {};
    char text[INET6_ADDRSTRLEN];
    const auto* address = reinterpret_cast<const sockaddr_in6*>(ifInet_[selPos_].ip6->ifa_addr);
    return ::inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text) ? QString::fromLatin1(text) : QString();
}

quint64 VazDevice::bytesSent() const
{
    return selPos_ >= 0 ? ifInet_[selPos_].outBytes : 0;
}

quint64 VazDevice::bytesRcvd() const
{
    return selPos_ >= 0 ? ifInet_[selPos_].inBytes : 0;
}

bool VazDevice::isCellOrWifi() const { return ifInet_[0].bActive || ifInet_[1].bActive; }
bool VazDevice::isWifi() const { return ifInet_[0].bActive; }

const in_addr* VazDevice::wifiAddr() const { return ifInet_[0].ip4 ? ip4Of(ifInet_[0].ip4->ifa_addr) : nullptr; }
const in_addr* VazDevice::wifiMask() const { return ifInet_[0].ip4 ? ip4Of(ifInet_[0].ip4->ifa_netmask) : nullptr; }
const in_addr* VazDevice::cellAddr() const { return ifInet_[1].ip4 ? ip4Of(ifInet_[1].ip4->ifa_addr) : nullptr; }
const in_addr* VazDevice::cellMask() const { return ifInet_[1].ip4 ? ip4Of(ifInet_[1].ip4->ifa_netmask) : nullptr; }

QString VazDevice::wifiMAC()
{
    selPos_ = 0;
    return ifMacStr();
}

quint64 VazDevice::wifiBytesSent()
{
    selPos_ = 0;
    return bytesSent();
}

quint64 VazDevice::wifiBytesRcvd()
{
    selPos_ = 0;
    return bytesRcvd();
}

quint64 VazDevice::cellBytesSent()
{
    selPos_ = 1;
    return bytesSent();
}

quint64 VazDevice::cellBytesRcvd()
{
    selPos_ = 1;
    return bytesRcvd();
}

} // namespace quovan
