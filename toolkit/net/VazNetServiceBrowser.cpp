#include "toolkit/net/VazNetServiceBrowser.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/services/Resources.h"

#include <QDir>
#include <QFileInfo>

namespace quovan {

namespace {

const QString kLocalFile = QStringLiteral("VazNetServiceDictLocal.plist");

QString textFor(const std::optional<QVariantMap>& dict, const QString& key)
{
    if (!dict)
        return QString();
    const QVariant value = dict->value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

QString VazNetServiceBrowser::keyForType(const QString& type)
{
    const qsizetype dot = type.indexOf(QLatin1Char('.'));
    return dot < 0 ? type : type.left(dot);
}

void VazNetServiceBrowser::loadDictionaries()
{
    if (!localServiceDict_) {
        localFilePath_ = QDir(documentsDirectory()).filePath(kLocalFile);
        const std::optional<QVariant> read = readPlistFile(localFilePath_);
        if (read && read->typeId() == QMetaType::QVariantMap) {
            localServiceDict_ = read->toMap();
            localFileBad_ = false;
        } else {
            localFileBad_ = QFileInfo::exists(localFilePath_);
        }
    }
    if (!serviceDict_) {
        const std::optional<QVariant> shipped = Resources::propertyListResource("VazNetServiceDict", "plist");
        if (shipped && shipped->typeId() == QMetaType::QVariantMap)
            serviceDict_ = shipped->toMap();
    }
}

QString VazNetServiceBrowser::lookUp(const QString& key) const
{
    const QString local = textFor(localServiceDict_, key);
    return local.isNull() ? textFor(serviceDict_, key) : local;
}

void VazNetServiceBrowser::resolveServiceName(VazNetService& service)
{
    if (!dictionariesLoaded())
        loadDictionaries();
    service.setTypeName(lookUp(service.name()));
}

void VazNetServiceBrowser::resolveServiceType(VazNetService& service)
{
    if (!dictionariesLoaded())
        loadDictionaries();
    service.setTypeName(lookUp(keyForType(service.type())));
}

bool VazNetServiceBrowser::removeService(const NetService& service, std::vector<VazNetService>& services)
{
    for (auto it = services.begin(); it != services.end(); ++it) {
        if (it->isSameService(service)) {
            services.erase(it);
            return true;
        }
    }
    return false;
}

bool VazNetServiceBrowser::addLocal(const QString& name, const QString& type)
{
    if (type.isNull())
        return true;
    loadDictionaries();
    const QString key = keyForType(type);
    if (!name.isEmpty()) {
        if (!localServiceDict_)
            localServiceDict_ = QVariantMap();
        localServiceDict_->insert(key, name);
    } else if (localServiceDict_) {
        localServiceDict_->remove(key);
    }
    if (!localServiceDict_)
        return true;
    // A file we could not read is kept beside the new one, not overwritten.
    if (localFileBad_ && !keepBadFileAside(localFilePath_))
        return false;
    localFileBad_ = false;
    return writePlistFile(localFilePath_, *localServiceDict_);
}

} // namespace quovan
