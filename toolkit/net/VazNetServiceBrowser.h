#pragma once
// Readable names for service types, from the shipped dictionary
// "VazNetServiceDict" and the user's own "VazNetServiceDictLocal.plist" in
// Documents (the user's entry wins). The key of a type is its part before the
// first "." (_ipp for "_ipp._tcp."). Values that are not text read as absent
// and are kept as they are when the user's file is written again.
#include "toolkit/net/NetServiceBrowser.h"
#include "toolkit/net/VazNetService.h"

#include <QString>
#include <QVariantMap>
#include <algorithm>
#include <optional>
#include <vector>

namespace quovan {

class VazNetServiceBrowser : public NetServiceBrowser {
public:
    VazNetServiceBrowser() = default;

    // Loads whichever dictionary is not loaded yet.
    void loadDictionaries();
    // typeName from the service's name (entries of a browse for types: "_ipp").
    void resolveServiceName(VazNetService& service);
    // typeName from the service's type.
    void resolveServiceType(VazNetService& service);
    // Removes the first entry that is the same service; false when none is.
    static bool removeService(const NetService& service, std::vector<VazNetService>& services);
    template <class Service>
    static void sortByName(std::vector<Service>& services)
    {
        std::stable_sort(services.begin(), services.end(), [](const Service& a, const Service& b) {
            return a.localizedCaseInsensitiveCompareByName(b) < 0;
        });
    }
    // Sets (non-empty name) or removes the user's name for type and writes
    // the user's file; a null type does nothing. False when the file could
    // not be written (the change is kept in memory).
    bool addLocal(const QString& name, const QString& type);

    const std::optional<QVariantMap>& localServiceDict() const { return localServiceDict_; }
    const std::optional<QVariantMap>& serviceDict() const { return serviceDict_; }
    const QString& localFilePath() const { return localFilePath_; }

    static QString keyForType(const QString& type);

private:
    bool dictionariesLoaded() const { return localServiceDict_ && serviceDict_; }
    QString lookUp(const QString& key) const;

    std::optional<QVariantMap> localServiceDict_;
    std::optional<QVariantMap> serviceDict_;
    QString localFilePath_;
    bool localFileBad_ = false; // there is a file, but not one we can read
};

} // namespace quovan
