#include "platform/store/ObjectStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include <sqlite3.h>

namespace quovan {

namespace {

const QString kPrimaryKey = QStringLiteral("Z_PK");

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

QString quoted(const QString& identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString columnType(AttributeType type)
{
    switch (type) {
    case AttributeType::Date:
    case AttributeType::Double: return QStringLiteral("REAL");
    case AttributeType::Integer64:
    case AttributeType::Boolean: return QStringLiteral("INTEGER");
    case AttributeType::String: return QStringLiteral("TEXT");
    }
    return QString();
}

// A value as the attribute holds it in memory; invalid when unset or unfitting.
QVariant canonical(AttributeType type, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case AttributeType::Date: {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case AttributeType::Integer64:
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULong)
            return QVariant::fromValue<quint64>(v.toULongLong());
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            if (!std::isfinite(d))
                return {};
            if (d >= 18446744073709551616.0)
                return QVariant::fromValue(std::numeric_limits<quint64>::max());
            if (d < -9223372036854775808.0)
                return QVariant::fromValue(quint64(std::numeric_limits<qint64>::min()));
            return QVariant::fromValue<quint64>(d < 0 ? quint64(qint64(d)) : quint64(d));
        }
        return QVariant::fromValue<quint64>(quint64(v.toLongLong()));
    case AttributeType::Double: return QVariant(v.toDouble());
    case AttributeType::Boolean: return QVariant(v.toBool());
    case AttributeType::String: return QVariant(v.toString());
    }
    return {};
}

// Memory to column and back. Dates are REAL seconds since the epoch; counts
// keep their 64 bits in a signed INTEGER.
QVariant toColumn(AttributeType type, const QVariant& v)
{
    if (!v.isValid())
        return QVariant();
    switch (type) {
    case AttributeType::Date: return QVariant(double(v.toDateTime().toMSecsSinceEpoch()) / 1000.0);
    case AttributeType::Integer64: return QVariant(qlonglong(v.toULongLong()));
    case AttributeType::Double: return QVariant(v.toDouble());
    case AttributeType::Boolean: return QVariant(qlonglong(v.toBool() ? 1 : 0));
    case AttributeType::String: return QVariant(v.toString());
    }
    return QVariant();
}

// One zone object for every stored date: making QTimeZone::utc() anew for
// each row costs more than the rest of the row's conversion.
const QTimeZone& utcZone()
{
    static const QTimeZone zone = QTimeZone::utc();
    return zone;
}

QDateTime dateFromSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), utcZone());
}

QVariant fromColumn(AttributeType type, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case AttributeType::Date: return dateFromSeconds(v.toDouble());
    case AttributeType::Integer64:
        if (v.typeId() == QMetaType::Double)
            return canonical(type, v);
        return QVariant(qulonglong(v.toLongLong()));
    default: return canonical(type, v);
    }
}

// The type a value of the attribute has in memory.
int memoryTypeId(AttributeType type)
{
    switch (type) {
    case AttributeType::Date: return QMetaType::QDateTime;
    case AttributeType::Integer64: return QMetaType::ULongLong;
    case AttributeType::Double: return QMetaType::Double;
    case AttributeType::Boolean: return QMetaType::Bool;
    case AttributeType::String: return QMetaType::QString;
    }
    return QMetaType::UnknownType;
}

// The last date made from a column: rows in a row often repeat one (every
// row since a restart keeps its boot date) and share it, implicitly.
struct LastDate {
    double seconds = 0;
    QVariant value;
};

// Ordering of two in-memory values of one attribute; unset sorts first.
int compareValues(AttributeType type, const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    case AttributeType::Date: return cmp(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    case AttributeType::Integer64: return cmp(a.toULongLong(), b.toULongLong());
    case AttributeType::Double: return cmp(a.toDouble(), b.toDouble());
    case AttributeType::Boolean: return cmp(int(a.toBool()), int(b.toBool()));
    case AttributeType::String: return cmp(a.toString(), b.toString());
    }
    return 0;
}

bool matches(AttributeType type, const QVariant& value, const FetchPredicate& p)
{
    const QVariant wanted = canonical(type, p.value);
    if (!value.isValid() || !wanted.isValid()) // unset only equals unset
        return p.op == FetchPredicate::Op::Equal && !value.isValid() && !wanted.isValid();
    const int c = compareValues(type, value, wanted);
    switch (p.op) {
    case FetchPredicate::Op::Less: return c < 0;
    case FetchPredicate::Op::LessOrEqual: return c <= 0;
    case FetchPredicate::Op::Equal: return c == 0;
    case FetchPredicate::Op::GreaterOrEqual: return c >= 0;
    case FetchPredicate::Op::Greater: return c > 0;
    }
    return false;
}

const char* sqlOperator(FetchPredicate::Op op)
{
    switch (op) {
    case FetchPredicate::Op::Less: return "<";
    case FetchPredicate::Op::LessOrEqual: return "<=";
    case FetchPredicate::Op::Equal: return "=";
    case FetchPredicate::Op::GreaterOrEqual: return ">=";
    case FetchPredicate::Op::Greater: return ">";
    }
    return "=";
}

// SQLite orders these the way compareValues does; unsigned counts (stored
// signed) and strings (bytes, not UTF-16) it does not.
bool sqlOrdersLikeMemory(AttributeType type)
{
    return type == AttributeType::Date || type == AttributeType::Double || type == AttributeType::Boolean;
}

std::atomic<int> g_connectionCounter{0};

// What the rows of a context hold on to: the model their entity descriptions
// live in, which outlives the context while any row is kept, and the context
// itself, null once it is gone.
struct Anchor {
    ManagedObjectModel model;
    ManagedObjectContext* context = nullptr;
};

} // namespace

struct ManagedObject::Impl {
    std::shared_ptr<Anchor> anchor;
    const EntityDescription* entity = nullptr;
    int entityIndex = -1;
    // Indexed by attribute number; inline for entities of usual width, so that
    // a fetched row costs no allocation of its own for its values.
    QVarLengthArray<QVariant, 12> values;
    std::vector<bool> changed; // empty until a value is set
    qint64 pk = 0;        // 0 until its insert is committed
    quint64 sequence = 0; // order of insertion among pending inserts
    quint64 fetchMark = 0; // the last fetch that returned it
    bool inserted = false;
    bool deleted = false;

    int attributeIndex(const QString& key) const
    {
        for (size_t i = 0; i < entity->attributes.size(); ++i)
            if (entity->attributes[i].name == key)
                return int(i);
        return -1;
    }

    bool isChanged(size_t i) const { return i < changed.size() && changed[i]; }

    // A fetched row keeps its column values as SQLite gave them; each takes
    // its memory form the first time it is asked for. Rows, like their
    // context, belong to one thread.
    QVariant& value(size_t i);
};

namespace {

// Rows of one entity already handed out, so that a fetch returns the same
// object: a flat hash by primary key. Entries of objects nobody holds any more
// are swept once the table has doubled since the last sweep.
struct Registry {
    QHash<qint64, std::weak_ptr<ManagedObject>> rows;
    qsizetype sweepAt = 64;

    void sweepIfGrown()
    {
        if (rows.size() < sweepAt)
            return;
        for (auto it = rows.begin(); it != rows.end();)
            it = it->expired() ? rows.erase(it) : std::next(it);
        sweepAt = std::max<qsizetype>(64, rows.size() * 2);
    }
};

// A row's place in a sort: its key (unset sorts first) and, for ties, stored
// rows by primary key and then new ones in the order they were made.
template <class Key>
struct SortEntry {
    bool set;
    Key key;
    bool isNew;
    qint64 order;
    size_t row;
};

} // namespace

struct ManagedObjectContext::Impl {
    QString path;
    QString connectionName;
    QSqlDatabase db;
    std::shared_ptr<Anchor> anchor = std::make_shared<Anchor>();
    ManagedObjectModel& model = anchor->model;
    quint64 nextSequence = 1;
    quint64 fetchCount = 0;

    std::vector<ManagedObjectPtr> inserted; // in insertion order
    std::map<const ManagedObject*, ManagedObjectPtr> updated;
    std::map<const ManagedObject*, ManagedObjectPtr> deleted;
    std::vector<Registry> registered; // by entity index
    std::vector<QVarLengthArray<LastDate, 12>> lastDates; // by entity, then attribute index
    std::vector<size_t> lastFetchSize; // by entity index; reserves the next result
    // Prepared statements kept across calls, by their text; a fetch or an
    // insert of a shape seen before skips SQLite's parse and plan.
    QHash<QString, QSqlQuery> statements;

    // The statement texts of an entity that do not depend on a request.
    struct EntitySql {
        QString select; // every column, the primary key first
        QString insert;
    };
    std::vector<EntitySql> entitySql; // by entity index, made on first use

    const EntitySql& sqlOf(int index)
    {
        EntitySql& sql = entitySql[size_t(index)];
        if (sql.select.isEmpty()) {
            const EntityDescription& entity = model.entities[size_t(index)];
            QStringList columns{quoted(kPrimaryKey)}, names, marks;
            for (const AttributeDescription& a : entity.attributes) {
                columns << quoted(a.name);
                names << quoted(a.name);
                marks << QStringLiteral("?");
            }
            sql.select = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), quoted(entity.name));
            sql.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(quoted(entity.name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        return sql;
    }

    QVariant dateFromColumn(int entity, size_t attribute, double seconds)
    {
        LastDate& last = lastDates[size_t(entity)][qsizetype(attribute)];
        if (!last.value.isValid() || last.seconds != seconds) {
            last.seconds = seconds;
            last.value = dateFromSeconds(seconds);
        }
        return last.value;
    }

    QSqlQuery* statement(const QString& sql, QString* error)
    {
        auto it = statements.find(sql);
        if (it != statements.end())
            return &*it;
        if (statements.size() >= 64) // shapes come from code, not data; a bound against surprises
            statements.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            setError(error, q.lastError().text());
            return nullptr;
        }
        return &*statements.insert(sql, std::move(q));
    }

    int entityIndex(const QString& name) const
    {
        for (size_t i = 0; i < model.entities.size(); ++i)
            if (model.entities[i].name == name)
                return int(i);
        return -1;
    }

    QString sqlError(const QSqlQuery& q) const { return q.lastError().text(); }

    bool exec(QSqlQuery& q, QString* error)
    {
        if (q.exec())
            return true;
        setError(error, sqlError(q));
        return false;
    }

    bool createSchema(QString* error)
    {
        QSqlQuery q(db);
        for (const EntityDescription& entity : model.entities) {
            QStringList columns{quoted(kPrimaryKey) + QStringLiteral(" INTEGER PRIMARY KEY")};
            for (const AttributeDescription& a : entity.attributes) {
                if (a.name.compare(kPrimaryKey, Qt::CaseInsensitive) == 0) {
                    setError(error, QStringLiteral("entity %1: attribute name %2 is reserved").arg(entity.name, a.name));
                    return false;
                }
                columns << quoted(a.name) + QLatin1Char(' ') + columnType(a.type);
            }
            if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                            .arg(quoted(entity.name), columns.join(QStringLiteral(", "))))) {
                setError(error, sqlError(q));
                return false;
            }
            std::set<QString> existing;
            if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(entity.name)))) {
                setError(error, sqlError(q));
                return false;
            }
            while (q.next())
                existing.insert(q.value(1).toString().toLower());
            if (!existing.count(kPrimaryKey.toLower())) {
                setError(error, QStringLiteral("table %1 exists without a %2 column").arg(entity.name, kPrimaryKey));
                return false;
            }
            for (const AttributeDescription& a : entity.attributes) {
                if (existing.count(a.name.toLower()))
                    continue;
                if (!q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                .arg(quoted(entity.name), quoted(a.name), columnType(a.type)))) {
                    setError(error, sqlError(q));
                    return false;
                }
            }
            // Stores made before an index was declared get it here too. An
            // index only speeds reads up: a store that cannot take one (read
            // only, say) is still used.
            for (const AttributeDescription& a : entity.attributes)
                if (a.indexed)
                    q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                               .arg(quoted(entity.name + QLatin1Char('_') + a.name), quoted(entity.name), quoted(a.name)));
        }
        return true;
    }

    // A new object of the entity, unset; or, given a query on a stored row
    // (its primary key first), that row's column values as they are.
    ManagedObjectPtr makeObject(int index, const QSqlQuery* row = nullptr)
    {
        auto object = std::make_shared<ManagedObject>();
        object->d = std::make_shared<ManagedObject::Impl>();
        ManagedObject::Impl& o = *object->d;
        o.anchor = anchor;
        o.entityIndex = index;
        o.entity = &model.entities[size_t(index)];
        const int count = int(o.entity->attributes.size());
        if (!row) {
            o.values.resize(count);
            return object;
        }
        o.values.reserve(count);
        for (int i = 1; i <= count; ++i)
            o.values.append(row->value(i));
        return object;
    }

    template <class Key, class KeyOf>
    static void sortRowsBy(std::vector<ManagedObjectPtr>& rows, int attribute, bool ascending, KeyOf keyOf)
    {
        std::vector<SortEntry<Key>> entries;
        entries.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            ManagedObject::Impl& o = *rows[i]->d;
            const bool isNew = o.pk == 0;
            const qint64 order = isNew ? qint64(o.sequence) : o.pk;
            const std::optional<Key> key = attribute >= 0 ? keyOf(o, size_t(attribute)) : std::nullopt;
            entries.push_back({bool(key), key.value_or(Key()), isNew, order, i});
        }
        const auto before = [ascending](const SortEntry<Key>& a, const SortEntry<Key>& b) {
            const int c = a.set != b.set ? int(a.set) - int(b.set)
                                         : (!a.set ? 0 : (a.key < b.key ? -1 : (b.key < a.key ? 1 : 0)));
            if (c != 0)
                return ascending ? c < 0 : c > 0;
            if (a.isNew != b.isNew)
                return b.isNew;
            return a.order < b.order;
        };
        if (std::is_sorted(entries.begin(), entries.end(), before))
            return;
        std::sort(entries.begin(), entries.end(), before);
        std::vector<ManagedObjectPtr> sorted;
        sorted.reserve(rows.size());
        for (const SortEntry<Key>& e : entries)
            sorted.push_back(std::move(rows[e.row]));
        rows = std::move(sorted);
    }

    // Orders rows by one attribute (none: insertion order alone), as
    // compareValues would, with each row's key read once.
    static void sortRows(std::vector<ManagedObjectPtr>& rows, AttributeType type, int attribute, bool ascending)
    {
        // nullopt: unset. Read from memory values, or straight from a column
        // not yet turned into one where that gives the same key.
        using O = ManagedObject::Impl;
        switch (type) {
        case AttributeType::Date:
            return sortRowsBy<qint64>(rows, attribute, ascending, [](O& o, size_t i) -> std::optional<qint64> {
                const QVariant& column = o.values[qsizetype(i)];
                if (column.typeId() == QMetaType::Double && !column.isNull()) {
                    const double seconds = column.toDouble();
                    if (std::fabs(seconds) < 1e15) // far inside the dates' range, and not NaN
                        return qint64(std::llround(seconds * 1000.0));
                }
                const QVariant& v = o.value(i);
                return v.isValid() ? std::optional(v.toDateTime().toMSecsSinceEpoch()) : std::nullopt;
            });
        case AttributeType::Integer64:
            return sortRowsBy<quint64>(rows, attribute, ascending, [](O& o, size_t i) -> std::optional<quint64> {
                const QVariant& column = o.values[qsizetype(i)];
                if (column.typeId() == QMetaType::LongLong && !column.isNull())
                    return quint64(column.toLongLong());
                const QVariant& v = o.value(i);
                return v.isValid() ? std::optional(v.toULongLong()) : std::nullopt;
            });
        case AttributeType::Double:
            return sortRowsBy<double>(rows, attribute, ascending, [](O& o, size_t i) -> std::optional<double> {
                const QVariant& v = o.value(i);
                return v.isValid() ? std::optional(v.toDouble()) : std::nullopt;
            });
        case AttributeType::Boolean:
            return sortRowsBy<int>(rows, attribute, ascending, [](O& o, size_t i) -> std::optional<int> {
                const QVariant& v = o.value(i);
                return v.isValid() ? std::optional(int(v.toBool())) : std::nullopt;
            });
        case AttributeType::String:
            return sortRowsBy<QString>(rows, attribute, ascending, [](O& o, size_t i) -> std::optional<QString> {
                const QVariant& v = o.value(i);
                return v.isValid() ? std::optional(v.toString()) : std::nullopt;
            });
        }
    }

    void markChanged(const ManagedObjectPtr& object) { updated.emplace(object.get(), object); }

    bool hasPending(int index) const
    {
        for (const auto& o : inserted)
            if (o->d->entityIndex == index)
                return true;
        for (const auto& [raw, o] : updated)
            if (o->d->entityIndex == index)
                return true;
        for (const auto& [raw, o] : deleted)
            if (o->d->entityIndex == index)
                return true;
        return false;
    }

    // What a bulk read of keys needs; nullopt (and *error) for reads the scans do not make.
    struct Scan {
        std::vector<AttributeType> types;
        QStringList columns; // quoted
        sqlite3* handle = nullptr;
    };
    std::optional<Scan> prepareScan(const QString& entity, const QStringList& keys, QString* error) const;

    // The connection's own handle, when Qt's driver is SQLite's.
    sqlite3* sqliteHandle() const
    {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return nullptr;
        return *static_cast<sqlite3* const*>(handle.constData());
    }

    bool writePending(std::vector<std::pair<ManagedObject*, qint64>>& newKeys, QString* error)
    {
        QSqlQuery q(db);
        // One prepared delete per entity: a purge deletes thousands of rows.
        for (const auto& [raw, object] : deleted) {
            if (object->d->pk == 0)
                continue;
            QSqlQuery* prepared = statement(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                                .arg(quoted(object->d->entity->name), quoted(kPrimaryKey)),
                                            error);
            if (!prepared)
                return false;
            prepared->bindValue(0, object->d->pk);
            if (!exec(*prepared, error))
                return false;
        }
        for (const auto& [raw, object] : updated) {
            const ManagedObject::Impl& o = *object->d;
            if (o.pk == 0 || o.deleted)
                continue;
            QStringList sets;
            QVariantList binds;
            for (size_t i = 0; i < size_t(o.values.size()); ++i) {
                if (!o.isChanged(i))
                    continue;
                sets << quoted(o.entity->attributes[i].name) + QStringLiteral(" = ?");
                binds << toColumn(o.entity->attributes[i].type, o.values[i]);
            }
            if (sets.isEmpty())
                continue;
            q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                          .arg(quoted(o.entity->name), sets.join(QStringLiteral(", ")), quoted(kPrimaryKey)));
            for (const QVariant& b : binds)
                q.addBindValue(b);
            q.addBindValue(o.pk);
            if (!exec(q, error))
                return false;
        }
        // One prepared insert per entity serves all its new rows, and later saves.
        for (const ManagedObjectPtr& object : inserted) {
            const ManagedObject::Impl& o = *object->d;
            QSqlQuery* prepared = statement(sqlOf(o.entityIndex).insert, error);
            if (!prepared)
                return false;
            QSqlQuery& insert = *prepared;
            for (size_t i = 0; i < size_t(o.values.size()); ++i)
                insert.bindValue(int(i), toColumn(o.entity->attributes[i].type, o.values[i]));
            if (!exec(insert, error))
                return false;
            newKeys.emplace_back(object.get(), insert.lastInsertId().toLongLong());
        }
        return true;
    }
};

QVariant& ManagedObject::Impl::value(size_t i)
{
    QVariant& v = values[qsizetype(i)];
    if (!v.isValid())
        return v;
    const AttributeType type = entity->attributes[i].type;
    if (v.typeId() == memoryTypeId(type) && !v.isNull())
        return v;
    if (type == AttributeType::Date && !v.isNull() && anchor->context)
        v = anchor->context->d->dateFromColumn(entityIndex, i, v.toDouble());
    else
        v = fromColumn(type, v);
    return v;
}

// ---- ManagedObject ---------------------------------------------------------

QString ManagedObject::entityName() const
{
    return d ? d->entity->name : QString();
}

QVariant ManagedObject::valueForKey(const QString& key) const
{
    if (!d)
        return {};
    const int i = d->attributeIndex(key);
    return i < 0 ? QVariant() : d->value(size_t(i));
}

void ManagedObject::setValue(const QVariant& value, const QString& key)
{
    if (!d)
        return;
    const int i = d->attributeIndex(key);
    if (i < 0)
        return; // not an attribute of this entity
    d->values[i] = canonical(d->entity->attributes[size_t(i)].type, value);
    if (d->changed.empty())
        d->changed.assign(d->entity->attributes.size(), false);
    d->changed[size_t(i)] = true;
    ManagedObjectContext* context = d->anchor->context;
    if (d->inserted || d->deleted || !context)
        return;
    // Find our owning pointer through the registry to keep the change pending.
    const auto& rows = context->d->registered[size_t(d->entityIndex)].rows;
    const auto it = rows.constFind(d->pk);
    if (it != rows.cend())
        if (ManagedObjectPtr self = it->lock())
            context->d->markChanged(self);
}

bool ManagedObject::isDeleted() const
{
    return d && d->deleted;
}

// ---- ManagedObjectContext --------------------------------------------------

ManagedObjectContext::ManagedObjectContext() : d(std::make_unique<Impl>())
{
    d->anchor->context = this;
}

ManagedObjectContext::~ManagedObjectContext()
{
    d->anchor->context = nullptr; // rows kept beyond the context keep the model alone
    d->statements.clear();        // before the connection they were prepared on goes
    if (d->db.isValid())
        d->db.close();
    d->db = QSqlDatabase();
    if (!d->connectionName.isEmpty())
        QSqlDatabase::removeDatabase(d->connectionName);
}

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::open(const QString& path, const ManagedObjectModel& model,
                                                                 QString* error)
{
    std::shared_ptr<ManagedObjectContext> context(new ManagedObjectContext());
    Impl& d = *context->d;
    d.path = path;
    d.model = model;
    d.registered.resize(model.entities.size());
    d.lastFetchSize.resize(model.entities.size());
    d.entitySql.resize(model.entities.size());
    for (const EntityDescription& entity : model.entities)
        d.lastDates.emplace_back(qsizetype(entity.attributes.size()));
    d.connectionName = QStringLiteral("quovan-store-%1").arg(++g_connectionCounter);

    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        setError(error, QStringLiteral("%1 is not a file").arg(path));
        return nullptr;
    }
    QDir().mkpath(info.absolutePath());
    d.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d.connectionName);
    d.db.setDatabaseName(path);
    d.db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!d.db.open()) {
        setError(error, QStringLiteral("%1: %2").arg(path, d.db.lastError().text()));
        return nullptr;
    }
    // Read before anything is written: a file that is not a database must stay as it was.
    QSqlQuery probe(d.db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        setError(error, QStringLiteral("%1 is not a usable SQLite database: %2").arg(path, probe.lastError().text()));
        return nullptr;
    }
    probe.finish();
    // WAL keeps a one-row commit cheap and leaves readers undisturbed.
    probe.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    probe.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    probe.finish();
    QString why;
    if (!d.db.transaction()) {
        setError(error, QStringLiteral("%1: %2").arg(path, d.db.lastError().text()));
        return nullptr;
    }
    if (!d.createSchema(&why)) {
        d.db.rollback();
        setError(error, QStringLiteral("%1: %2").arg(path, why));
        return nullptr;
    }
    if (!d.db.commit()) {
        setError(error, QStringLiteral("%1: %2").arg(path, d.db.lastError().text()));
        return nullptr;
    }
    return context;
}

ManagedObjectPtr ManagedObjectContext::insertNewObject(const QString& entity)
{
    const int index = d->entityIndex(entity);
    if (index < 0)
        return nullptr;
    ManagedObjectPtr object = d->makeObject(index);
    object->d->inserted = true;
    object->d->sequence = d->nextSequence++;
    d->inserted.push_back(object);
    return object;
}

void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object)
{
    if (!object || !object->d || object->d->anchor->context != this || object->d->deleted)
        return;
    object->d->deleted = true;
    if (object->d->inserted) {
        // Never stored: it simply goes away.
        auto& ins = d->inserted;
        ins.erase(std::remove(ins.begin(), ins.end(), object), ins.end());
        return;
    }
    d->updated.erase(object.get());
    d->deleted.emplace(object.get(), object);
}

std::optional<std::vector<ManagedObjectPtr>> ManagedObjectContext::executeFetchRequest(const FetchRequest& request,
                                                                                       QString* error)
{
    const int index = d->entityIndex(request.entity);
    if (index < 0) {
        setError(error, QStringLiteral("unknown entity %1").arg(request.entity));
        return std::nullopt;
    }
    const EntityDescription& entity = d->model.entities[size_t(index)];
    auto attributeIndex = [&](const QString& key) {
        for (size_t i = 0; i < entity.attributes.size(); ++i)
            if (entity.attributes[i].name == key)
                return int(i);
        return -1;
    };
    int predicateIndex = -1;
    if (request.predicate) {
        predicateIndex = attributeIndex(request.predicate->key);
        if (predicateIndex < 0) {
            setError(error, QStringLiteral("%1 has no attribute %2").arg(entity.name, request.predicate->key));
            return std::nullopt;
        }
    }
    int sortIndex = -1;
    if (!request.sortKey.isEmpty()) {
        sortIndex = attributeIndex(request.sortKey);
        if (sortIndex < 0) {
            setError(error, QStringLiteral("%1 has no attribute %2").arg(entity.name, request.sortKey));
            return std::nullopt;
        }
    }

    // Rows whose stored state differs from memory are judged from memory.
    const bool pendingHere = d->hasPending(index);

    QString sql = d->sqlOf(index).select;
    QVariant bound;
    const bool sqlFilter =
        predicateIndex >= 0 && sqlOrdersLikeMemory(entity.attributes[size_t(predicateIndex)].type) &&
        canonical(entity.attributes[size_t(predicateIndex)].type, request.predicate->value).isValid();
    if (sqlFilter) {
        sql += QStringLiteral(" WHERE %1 %2 ?")
                   .arg(quoted(request.predicate->key), QLatin1String(sqlOperator(request.predicate->op)));
        const AttributeType type = entity.attributes[size_t(predicateIndex)].type;
        bound = toColumn(type, canonical(type, request.predicate->value));
    }
    // SQLite sorts by a key only where it may cut the rows short; a whole
    // result comes in key order, usually already the order asked for (rows
    // are written as time goes on), which is checked and mended in memory at
    // less cost than SQLite's sort of every row.
    const bool orderable = sortIndex < 0 || sqlOrdersLikeMemory(entity.attributes[size_t(sortIndex)].type);
    const bool complete = predicateIndex < 0 || sqlFilter;
    const bool sqlLimit = request.fetchLimit > 0 && !pendingHere && orderable && complete;
    const bool sqlSort = sortIndex < 0 ? !pendingHere : sqlLimit;
    // A range of an indexed key comes in that key's order from the index;
    // in stored order SQLite would read every row to find the range.
    const bool indexRange = sortIndex >= 0 && sortIndex == predicateIndex && sqlFilter && orderable &&
                            entity.attributes[size_t(sortIndex)].indexed;
    if (sortIndex >= 0 && (sqlLimit || indexRange))
        sql += QStringLiteral(" ORDER BY %1 %2, %3")
                   .arg(quoted(request.sortKey), request.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"),
                        quoted(kPrimaryKey));
    else if (sortIndex >= 0 && !request.ascending)
        sql += QStringLiteral(" ORDER BY %1 DESC").arg(quoted(kPrimaryKey));
    else
        sql += QStringLiteral(" ORDER BY %1").arg(quoted(kPrimaryKey));
    if (sqlLimit)
        sql += QStringLiteral(" LIMIT ?");

    QSqlQuery* prepared = d->statement(sql, error);
    if (!prepared)
        return std::nullopt;
    QSqlQuery& q = *prepared;
    int bind = 0;
    if (sqlFilter)
        q.bindValue(bind++, bound);
    if (sqlLimit)
        q.bindValue(bind++, qlonglong(request.fetchLimit));
    if (!q.exec()) {
        setError(error, q.lastError().text());
        q.finish();
        return std::nullopt;
    }

    std::vector<ManagedObjectPtr> result;
    // The last fetch of every row of the entity tells how many the next will find.
    const bool everyRow = !request.predicate && request.fetchLimit <= 0;
    if (everyRow)
        result.reserve(d->lastFetchSize[size_t(index)]);
    Registry& registry = d->registered[size_t(index)];
    const quint64 mark = ++d->fetchCount;
    while (q.next()) {
        const qint64 pk = q.value(0).toLongLong();
        std::weak_ptr<ManagedObject>& slot = registry.rows[pk];
        ManagedObjectPtr object = slot.lock();
        if (!object) {
            object = d->makeObject(index, &q);
            object->d->pk = pk;
            slot = object;
        }
        if (!object->d->deleted) {
            object->d->fetchMark = mark;
            result.push_back(std::move(object));
        }
    }
    q.finish();
    registry.sweepIfGrown();
    // Changed rows the stored state kept out of the query, and new rows.
    for (const auto& [raw, o] : d->updated)
        if (o->d->entityIndex == index && o->d->fetchMark != mark)
            result.push_back(o);
    for (const auto& o : d->inserted)
        if (o->d->entityIndex == index)
            result.push_back(o);

    if (predicateIndex >= 0) {
        const AttributeType type = entity.attributes[size_t(predicateIndex)].type;
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [&](const ManagedObjectPtr& o) {
                                        return !matches(type, o->d->value(size_t(predicateIndex)),
                                                        *request.predicate);
                                    }),
                     result.end());
    }
    if (!sqlSort)
        Impl::sortRows(result, sortIndex < 0 ? AttributeType::Boolean : entity.attributes[size_t(sortIndex)].type,
                       sortIndex, request.ascending);
    if (everyRow)
        d->lastFetchSize[size_t(index)] = result.size();
    if (request.fetchLimit > 0 && result.size() > size_t(request.fetchLimit))
        result.resize(size_t(request.fetchLimit));
    return result;
}

namespace {

// A column value as the memory form of the attribute would hold it, as a
// number: what fromColumn gives, without making a QVariant of common values.
ScannedValue scannedColumn(sqlite3_stmt* stmt, int column, AttributeType type)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
        if (type == AttributeType::Integer64)
            return {true, sqlite3_column_int64(stmt, column)};
        return {true, qint64(std::llround(double(sqlite3_column_int64(stmt, column)) * 1000.0))};
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(stmt, column);
        if (type == AttributeType::Date)
            return {true, qint64(std::llround(v * 1000.0))};
        const QVariant count = canonical(type, QVariant(v));
        return count.isValid() ? ScannedValue{true, qint64(count.toULongLong())} : ScannedValue{};
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const QVariant v = fromColumn(type, QVariant(QString::fromUtf8(text ? text : "")));
        if (!v.isValid())
            return {};
        return {true, type == AttributeType::Date ? v.toDateTime().toMSecsSinceEpoch() : qint64(v.toULongLong())};
    }
    }
}

} // namespace

namespace {

// Runs one read of stored rows and hands each row's values to row; the
// number of rows, or nullopt (and *error) when the read fails.
std::optional<size_t> runScan(sqlite3* handle, const QString& sql, const std::vector<double>& binds,
                              const std::vector<AttributeType>& types,
                              const std::function<void(const ScannedValue*)>& row, QString* error)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        setError(error, QString::fromUtf8(sqlite3_errmsg(handle)));
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    for (size_t i = 0; i < binds.size(); ++i)
        sqlite3_bind_double(stmt, int(i) + 1, binds[i]);
    QVarLengthArray<ScannedValue, 8> values(qsizetype(types.size()));
    size_t count = 0;
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (size_t i = 0; i < types.size(); ++i)
            values[qsizetype(i)] = scannedColumn(stmt, int(i), types[i]);
        row(values.constData());
        ++count;
    }
    if (step != SQLITE_DONE)
        setError(error, QString::fromUtf8(sqlite3_errmsg(handle)));
    sqlite3_finalize(stmt);
    if (step != SQLITE_DONE)
        return std::nullopt;
    return count;
}

} // namespace

std::optional<ManagedObjectContext::Impl::Scan> ManagedObjectContext::Impl::prepareScan(const QString& entity,
                                                                                      const QStringList& keys,
                                                                                      QString* error) const
{
    Scan scan;
    const int index = entityIndex(entity);
    if (index < 0) {
        setError(error, QStringLiteral("unknown entity %1").arg(entity));
        return std::nullopt;
    }
    if (hasPending(index)) {
        setError(error, QStringLiteral("%1 has pending changes").arg(entity));
        return std::nullopt;
    }
    const EntityDescription& description = model.entities[size_t(index)];
    for (const QString& key : keys) {
        const auto it = std::find_if(description.attributes.begin(), description.attributes.end(),
                                     [&](const AttributeDescription& a) { return a.name == key; });
        if (it == description.attributes.end() || (it->type != AttributeType::Date && it->type != AttributeType::Integer64)) {
            setError(error, QStringLiteral("%1 has no date or count attribute %2").arg(entity, key));
            return std::nullopt;
        }
        scan.types.push_back(it->type);
        scan.columns << quoted(key);
    }
    scan.handle = sqliteHandle();
    if (!scan.handle || keys.isEmpty()) {
        setError(error, QStringLiteral("no SQLite connection to read %1 from").arg(entity));
        return std::nullopt;
    }
    return scan;
}

std::optional<size_t> ManagedObjectContext::scanStoredRows(const QString& entity, const QStringList& keys,
                                                           const std::function<void(const ScannedValue*)>& row,
                                                           QString* error)
{
    const auto scan = d->prepareScan(entity, keys, error);
    if (!scan)
        return std::nullopt;
    return runScan(scan->handle,
                   QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                       .arg(scan->columns.join(QStringLiteral(", ")), quoted(entity), quoted(kPrimaryKey)),
                   {}, scan->types, row, error);
}

std::optional<size_t> ManagedObjectContext::scanStoredRowsFrom(const QString& entity, const QStringList& keys,
                                                               int required, const QDateTime& from, int before,
                                                               const std::function<void(const ScannedValue*)>& row,
                                                               QString* error)
{
    const auto scan = d->prepareScan(entity, keys, error);
    if (!scan)
        return std::nullopt;
    const std::vector<AttributeType>& types = scan->types;
    const QStringList& columns = scan->columns;
    sqlite3* handle = scan->handle;
    if (types.front() != AttributeType::Date || required < 1 || required > columns.size()) {
        setError(error, QStringLiteral("a range read of %1 starts at a date and needs it").arg(entity));
        return std::nullopt;
    }
    QStringList present;
    for (int i = 0; i < required; ++i)
        present << columns[i] + QStringLiteral(" IS NOT NULL");
    const QString select = columns.join(QStringLiteral(", "));
    const QString where = present.join(QStringLiteral(" AND "));
    const QString& key = columns.front();
    const QString pk = quoted(kPrimaryKey);
    const double seconds = double(from.toMSecsSinceEpoch()) / 1000.0;
    // The rows just before the range, newest first from the index, then in order.
    std::vector<std::vector<ScannedValue>> earlier;
    const auto read = runScan(handle,
                              QStringLiteral("SELECT %1 FROM %2 WHERE %3 < ? AND %4 ORDER BY %3 DESC, %5 DESC LIMIT %6")
                                  .arg(select, quoted(entity), key, where, pk)
                                  .arg(std::max(0, before)),
                              {seconds}, types,
                              [&](const ScannedValue* v) { earlier.emplace_back(v, v + types.size()); }, error);
    if (!read)
        return std::nullopt;
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
        row(it->data());
    const auto inRange = runScan(handle,
                                 QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? AND %4 ORDER BY %3, %5")
                                     .arg(select, quoted(entity), key, where, pk),
                                 {seconds}, types, row, error);
    if (!inRange)
        return std::nullopt;
    return *read + *inRange;
}

bool ManagedObjectContext::hasChanges() const
{
    return !d->inserted.empty() || !d->updated.empty() || !d->deleted.empty();
}

bool ManagedObjectContext::save(QString* error)
{
    if (!hasChanges())
        return true;
    if (!d->db.transaction()) {
        setError(error, d->db.lastError().text());
        return false;
    }
    std::vector<std::pair<ManagedObject*, qint64>> newKeys;
    QString why;
    if (!d->writePending(newKeys, &why)) {
        d->db.rollback();
        setError(error, why);
        return false;
    }
    if (!d->db.commit()) {
        setError(error, d->db.lastError().text());
        d->db.rollback();
        return false;
    }
    // Committed: the pending state becomes the stored state.
    for (const auto& [object, pk] : newKeys) {
        object->d->pk = pk;
        object->d->inserted = false;
    }
    for (const ManagedObjectPtr& object : d->inserted) {
        object->d->changed.clear();
        Registry& registry = d->registered[size_t(object->d->entityIndex)];
        registry.rows.insert(object->d->pk, object);
        registry.sweepIfGrown();
    }
    for (const auto& [raw, object] : d->updated)
        object->d->changed.clear();
    for (const auto& [raw, object] : d->deleted)
        d->registered[size_t(object->d->entityIndex)].rows.remove(object->d->pk);
    d->inserted.clear();
    d->updated.clear();
    d->deleted.clear();
    return true;
}

QString ManagedObjectContext::path() const
{
    return d->path;
}

} // namespace quovan
