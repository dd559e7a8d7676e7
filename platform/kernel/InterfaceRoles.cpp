#include "platform/kernel/InterfaceRoles.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace quovan {

namespace {

std::mutex g_rootLock;
QString g_rootOverride;

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

} // namespace

QString InterfaceKinds::sysfsNetRoot()
{
    std::lock_guard<std::mutex> lock(g_rootLock);
    return g_rootOverride.isEmpty() ? QStringLiteral("/sys/class/net") : g_rootOverride;
}

void InterfaceKinds::setSysfsNetRootForTesting(const QString& root)
{
    std::lock_guard<std::mutex> lock(g_rootLock);
    g_rootOverride = root;
}

InterfaceKinds InterfaceKinds::fromSysfs(const QString& root)
{
    // A name with a path separator names no folder of the tree.
    auto folder = [root](const QString& name) {
        return name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))
            ? QString()
            : root + QLatin1Char('/') + name;
    };
    InterfaceKinds k;
    k.isWireless = [folder](const QString& name) {
        const QString dir = folder(name);
        return !dir.isEmpty()
            && (QFileInfo::exists(dir + QStringLiteral("/wireless")) || QFileInfo::exists(dir + QStringLiteral("/phy80211")));
    };
    k.isWwan = [folder](const QString& name) {
        if (name.startsWith(QLatin1String("ww")))
            return true;
        const QString dir = folder(name);
        return !dir.isEmpty() && readSmallFile(dir + QStringLiteral("/uevent")).contains("DEVTYPE=wwan");
    };
    k.isWiredEthernet = [folder, wireless = k.isWireless, wwan = k.isWwan](const QString& name) {
        const QString dir = folder(name);
        // Virtual links (bridge, veth, tunnel, loopback) have no device behind them.
        if (dir.isEmpty() || !QFileInfo::exists(dir + QStringLiteral("/device")))
            return false;
        if (readSmallFile(dir + QStringLiteral("/type")).trimmed() != "1")
            return false;
        return !QFileInfo::exists(dir + QStringLiteral("/bridge")) && !wireless(name) && !wwan(name);
    };
    return k;
}

QStringList mapInterfaceNames(const QStringList& hostNames, const InterfaceKinds& kinds)
{
    auto hasLiteral = [&](const QString& role) {
        for (const QString& n : hostNames)
            if (n.compare(role, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QStringList mapped = hostNames;
    // True once an interface has taken the role.
    auto assign = [&](const QString& role, const std::function<bool(const QString&)>& test) {
        if (!test)
            return false;
        for (int i = 0; i < hostNames.size(); ++i) {
            const bool literalRole = hostNames[i].compare(QLatin1String("en0"), Qt::CaseInsensitive) == 0
                || hostNames[i].compare(QLatin1String("pdp_ip0"), Qt::CaseInsensitive) == 0;
            if (!literalRole && mapped[i] == hostNames[i] && test(hostNames[i])) {
                mapped[i] = role;
                return true;
            }
        }
        return false;
    };
    const QString wifi = QStringLiteral("en0");
    if (!hasLiteral(wifi) && !assign(wifi, kinds.isWireless))
        assign(wifi, kinds.isWiredEthernet);
    const QString cell = QStringLiteral("pdp_ip0");
    if (!hasLiteral(cell))
        assign(cell, kinds.isWwan);
    return mapped;
}

} // namespace quovan
