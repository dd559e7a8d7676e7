#pragma once
// The user-defaults store: plist-typed values by key, kept in memory and
// written as one XML property list by synchronize().
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

namespace quovan {

class UserDefaults {
public:
    // The process-wide store at $XDG_CONFIG_HOME/quovan/preferences.plist,
    // loaded on first use. An unreadable or malformed file, or one whose root
    // is not a dictionary, is logged and treated as empty (it is replaced at
    // the next synchronize, after the bad file is kept beside it as *.bad).
    static UserDefaults& standard();
    // Tests: drop the process-wide store so the next standard() reloads from disk.
    static void resetStandardForTesting();

    explicit UserDefaults(QString filePath);

    // The value, or an invalid QVariant when absent.
    QVariant objectForKey(const QString& key) const;
    void setObject(const QVariant& value, const QString& key); // invalid value = remove
    void removeObjectForKey(const QString& key);

    // Typed reads in the platform's manner: absent or of an unfitting type
    // gives 0 / NO / empty. Numbers convert between integer, real and bool;
    // strings holding a number convert too; anything else gives the default.
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    // nullopt unless the stored value really is of that type.
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QVariantMap> dictionaryForKey(const QString& key) const;
    std::optional<QDateTime> dateForKey(const QString& key) const;

    void setInteger(qint64 value, const QString& key);
    void setBool(bool value, const QString& key);
    void setDouble(double value, const QString& key);

    // Writes the whole store atomically; false on failure (logged).
    bool synchronize();

    QString filePath() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace quovan
