#pragma once
// The object store: one SQLite file with a table per entity (named as the
// entity) and a column per attribute (named as the attribute), plus an integer
// primary key "Z_PK". A context keeps inserts, changes and deletes pending
// until save(), which commits them in one transaction.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quovan {

enum class AttributeType {
    Date,      // QDateTime; stored as REAL seconds since the Unix epoch
    Integer64, // quint64 bytes counts; stored as INTEGER with the same 64 bits (all bits set round-trips)
    Double,
    Boolean,
    String,
};

struct AttributeDescription {
    QString name;
    AttributeType type;
    bool indexed = false; // an index on the column, for range reads and ordered first pages
};

struct EntityDescription {
    QString name;
    std::vector<AttributeDescription> attributes;
};

struct ManagedObjectModel {
    QString name; // e.g. "Quovan"
    std::vector<EntityDescription> entities;
};

class ManagedObjectContext;

// One row. Values read as: Date -> QDateTime, Integer64 -> quint64,
// Double -> double, Boolean -> bool, String -> QString; an unset attribute
// reads as an invalid QVariant.
class ManagedObject {
public:
    QString entityName() const;
    QVariant valueForKey(const QString& key) const;
    void setValue(const QVariant& value, const QString& key); // marks the context changed
    bool isDeleted() const;

private:
    friend class ManagedObjectContext;
    struct Impl;
    std::shared_ptr<Impl> d;
};
using ManagedObjectPtr = std::shared_ptr<ManagedObject>;

struct FetchPredicate {
    enum class Op { Less, LessOrEqual, Equal, GreaterOrEqual, Greater };
    QString key;
    Op op;
    QVariant value;
};

struct FetchRequest {
    QString entity;
    std::optional<FetchPredicate> predicate = std::nullopt;
    QString sortKey = QString(); // empty: insertion order
    bool ascending = true;
    int fetchLimit = 0;    // 0: no limit
};

// A stored value as a bulk read gives it: a Date as milliseconds since the
// epoch, an Integer64 as its 64 bits; set is false where the row has none.
struct ScannedValue {
    bool set = false;
    qint64 number = 0;
};

class ManagedObjectContext {
public:
    // Opens or creates the store at path for model; tables and missing columns
    // are created. nullptr (and *error) when the file is not a usable SQLite
    // database or cannot be created.
    static std::shared_ptr<ManagedObjectContext> open(const QString& path, const ManagedObjectModel& model,
                                                      QString* error = nullptr);
    ~ManagedObjectContext();

    ManagedObjectPtr insertNewObject(const QString& entity);
    void deleteObject(const ManagedObjectPtr& object);

    // Sees pending inserts, changes and deletes. nullopt (and *error) on failure.
    std::optional<std::vector<ManagedObjectPtr>> executeFetchRequest(const FetchRequest& request,
                                                                     QString* error = nullptr);

    // For bulk readers that need no objects: calls row once per stored row
    // of the entity, in the order rows were stored, with the values of keys
    // (Date or Integer64 attributes) as fetched objects would hold them.
    // Stored rows only, so nullopt while the entity has pending changes (fetch
    // then), and on unknown keys, other types or a failed read. The number of
    // rows read otherwise.
    std::optional<size_t> scanStoredRows(const QString& entity, const QStringList& keys,
                                         const std::function<void(const ScannedValue* values)>& row,
                                         QString* error = nullptr);

    // The same for the rows whose first key (a Date) lies at or after from,
    // in that key's order (stored order among equal ones), after the up to
    // `before` rows that lie just before from; rows where any of the first
    // `required` keys is unset are left out. Reads through an index of the
    // first key where the entity has one.
    std::optional<size_t> scanStoredRowsFrom(const QString& entity, const QStringList& keys, int required,
                                             const QDateTime& from, int before,
                                             const std::function<void(const ScannedValue* values)>& row,
                                             QString* error = nullptr);

    bool hasChanges() const;
    // Commits every pending change in one transaction; on failure nothing is
    // committed and the changes stay pending.
    bool save(QString* error = nullptr);

    QString path() const;

private:
    friend class ManagedObject;
    ManagedObjectContext();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quovan
