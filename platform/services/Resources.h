#pragma once
// Named application resources (the Qt resources under ":/"), looked up by
// name and type the way the phone platform's main bundle is, and the
// application's version.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace quovan {

class Resources {
public:
    // ":/.../name.type" for the first resource of that file name anywhere
    // below ":/" (shallowest, then alphabetical); an empty string when there
    // is none. type may be empty when name already carries its extension.
    static QString pathForResource(const QString& name, const QString& type);
    // UTF-8 text of the resource; nullopt when missing or not valid UTF-8.
    static std::optional<QString> stringWithContentsOfResource(const QString& name, const QString& type);
    static std::optional<QByteArray> dataWithContentsOfResource(const QString& name, const QString& type);
    // A property-list resource (e.g. "NdtSites", "plist"); nullopt when missing or malformed.
    static std::optional<QVariant> propertyListResource(const QString& name, const QString& type);

    // The version shown to users: "CFBundleShortVersionString" of the
    // resource "Info.plist" when there is one, else the application's
    // version, else "1.0".
    static QString applicationVersion();

    // Tests: look below another folder instead of ":/" (an empty string
    // restores ":/"); the index is rebuilt on the next lookup.
    static void setRootForTesting(const QString& folder);
};

} // namespace quovan
