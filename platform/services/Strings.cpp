#include "platform/services/Strings.h"
#include "platform/services/Resources.h"
#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <optional>

namespace quovan {
namespace {

QMutex lock;
std::optional<QLocale> forcedLocale;
std::optional<QHash<QString, QString>> table;

QHash<QString, QString> loadTable(const QLocale& locale)
{
    QHash<QString, QString> result;
    const QString name = locale.name(); // "de_DE"
    const QStringList candidates{name, name.section(QLatin1Char('_'), 0, 0)};
    for (const QString& lang : candidates) {
        const auto plist = Resources::propertyListResource(QStringLiteral("Localizable-") + lang, QStringLiteral("plist"));
        if (!plist)
            continue;
        const QVariantMap map = plist->toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.value().typeId() == QMetaType::QString && !result.contains(it.key()))
                result.insert(it.key(), it.value().toString());
    }
    return result;
}

} // namespace

QString localizedString(const QString& englishKey)
{
    QMutexLocker locker(&lock);
    if (!table)
        table = loadTable(forcedLocale.value_or(QLocale::system()));
    const auto it = table->constFind(englishKey);
    return it == table->constEnd() || it->isEmpty() ? englishKey : *it;
}

void Strings::setLocaleForTesting(const QLocale& locale)
{
    QMutexLocker locker(&lock);
    forcedLocale = locale;
    table.reset();
}

QString applicationDisplayName()
{
    // Read as a property: this layer does not link the GUI module.
    const QCoreApplication* app = QCoreApplication::instance();
    const QString shown = app ? app->property("applicationDisplayName").toString() : QString();
    return shown.isEmpty() ? QCoreApplication::applicationName() : shown;
}

} // namespace quovan
