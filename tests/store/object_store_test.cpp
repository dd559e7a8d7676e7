#include "platform/store/ObjectStore.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <limits>

namespace quovan {
namespace {

using Op = FetchPredicate::Op;

ManagedObjectModel testModel(bool withNote = false)
{
    EntityDescription history{"History",
                              {{"timeStamp", AttributeType::Date},
                               {"CellIn", AttributeType::Integer64},
                               {"ratio", AttributeType::Double},
                               {"flag", AttributeType::Boolean},
                               {"name", AttributeType::String}}};
    if (withNote)
        history.attributes.push_back({"note", AttributeType::String});
    return {"Test", {history, {"Wifi", {{"cycleInCount", AttributeType::Integer64}}}}};
}

QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 12, 19), QTime(10, minute), QTimeZone::utc());
}

QStringList names(const std::vector<ManagedObjectPtr>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r->valueForKey("name").toString();
    return out;
}

// The sqlite3 command-line tool's answer, or nullopt when it is not installed.
std::optional<QString> sqlite3(const QString& file, const QString& sql)
{
    QProcess p;
    p.start("sqlite3", {file, sql});
    if (!p.waitForStarted(10000))
        return std::nullopt;
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

class ObjectStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("Test.sqlite"); }

    std::shared_ptr<ManagedObjectContext> open(bool withNote = false)
    {
        QString error;
        auto context = ManagedObjectContext::open(file(), testModel(withNote), &error);
        EXPECT_TRUE(context) << error.toStdString();
        return context;
    }

    ManagedObjectPtr addRow(ManagedObjectContext& c, const char* name, int minute, quint64 count = 0)
    {
        auto row = c.insertNewObject("History");
        row->setValue(QString(name), "name");
        row->setValue(at(minute), "timeStamp");
        row->setValue(QVariant::fromValue(count), "CellIn");
        return row;
    }

    static std::vector<ManagedObjectPtr> fetch(ManagedObjectContext& c, FetchRequest r)
    {
        QString error;
        auto rows = c.executeFetchRequest(r, &error);
        EXPECT_TRUE(rows) << error.toStdString();
        return rows.value_or(std::vector<ManagedObjectPtr>());
    }
};

TEST_F(ObjectStoreTest, ChangesStayPendingUntilSaveCommitsThem)
{
    auto c = open();
    auto other = open();
    ASSERT_TRUE(c && other);
    EXPECT_FALSE(c->hasChanges());
    addRow(*c, "a", 1);
    addRow(*c, "b", 2);
    EXPECT_TRUE(c->hasChanges());
    EXPECT_EQ(names(fetch(*c, {"History"})), QStringList({"a", "b"}));
    EXPECT_TRUE(fetch(*other, {"History"}).empty());

    ASSERT_TRUE(c->save());
    EXPECT_FALSE(c->hasChanges());
    EXPECT_EQ(names(fetch(*other, {"History"})), QStringList({"a", "b"}));
}

TEST_F(ObjectStoreTest, UnsignedCountsAndDatesRoundTripAndAnySqliteToolReadsThem)
{
    const quint64 counts[] = {0, 1, quint64(std::numeric_limits<qint64>::max()), quint64(1) << 63,
                              std::numeric_limits<quint64>::max() - 1, std::numeric_limits<quint64>::max()};
    const QDateTime stamp(QDate(2026, 12, 19), QTime(10, 0, 0, 250), QTimeZone::utc());
    {
        auto c = open();
        for (quint64 n : counts) {
            auto row = c->insertNewObject("History");
            row->setValue(QVariant::fromValue(n), "CellIn");
            row->setValue(stamp, "timeStamp");
            row->setValue(true, "flag");
            row->setValue(0.25, "ratio");
        }
        ASSERT_TRUE(c->save());
    }
    auto c = open();
    const auto rows = fetch(*c, {"History"});
    ASSERT_EQ(rows.size(), std::size(counts));
    for (size_t i = 0; i < rows.size(); ++i) {
        const QVariant v = rows[i]->valueForKey("CellIn");
        EXPECT_EQ(v.typeId(), QMetaType::ULongLong);
        EXPECT_EQ(v.toULongLong(), counts[i]);
        EXPECT_EQ(rows[i]->valueForKey("timeStamp").toDateTime(), stamp);
        EXPECT_EQ(rows[i]->valueForKey("flag"), QVariant(true));
        EXPECT_EQ(rows[i]->valueForKey("ratio"), QVariant(0.25));
        EXPECT_FALSE(rows[i]->valueForKey("name").isValid()); // never set
        EXPECT_FALSE(rows[i]->valueForKey("no such key").isValid());
    }

    const auto schema = sqlite3(file(), ".schema History");
    if (!schema)
        GTEST_SKIP() << "the sqlite3 tool is not installed";
    EXPECT_TRUE(schema->contains("\"Z_PK\" INTEGER PRIMARY KEY")) << schema->toStdString();
    EXPECT_TRUE(schema->contains("\"CellIn\" INTEGER")) << schema->toStdString();
    EXPECT_EQ(*sqlite3(file(), "SELECT CellIn FROM History ORDER BY Z_PK DESC LIMIT 1"), "-1");
    EXPECT_EQ(*sqlite3(file(), "SELECT DISTINCT printf('%.3f', timeStamp) FROM History"),
              QString::number(stamp.toSecsSinceEpoch()) + ".250");
}

TEST_F(ObjectStoreTest, FetchesFilterSortAndLimitOverPendingChanges)
{
    auto c = open();
    for (int i = 1; i <= 5; ++i)
        addRow(*c, QByteArray::number(i).prepend("r").constData(), i, quint64(i));
    ASSERT_TRUE(c->save());

    auto stored = fetch(*c, {"History"});
    ASSERT_EQ(stored.size(), 5u);
    stored[0]->setValue(at(30), "timeStamp"); // r1 moves out of the range
    stored[4]->setValue(at(0), "timeStamp");  // r5 moves into it
    c->deleteObject(stored[2]);               // r3
    EXPECT_TRUE(stored[2]->isDeleted());
    addRow(*c, "new", 3);

    FetchRequest before{"History", FetchPredicate{"timeStamp", Op::Less, at(10)}, "timeStamp", false, 0};
    EXPECT_EQ(names(fetch(*c, before)), QStringList({"r4", "new", "r2", "r5"}));
    before.fetchLimit = 2;
    EXPECT_EQ(names(fetch(*c, before)), QStringList({"r4", "new"}));

    // Ties keep insertion order; unset sorts first.
    addRow(*c, "tie", 4);
    c->insertNewObject("History")->setValue(QString("unset"), "name");
    EXPECT_EQ(names(fetch(*c, {"History", std::nullopt, "timeStamp", true, 0})),
              QStringList({"unset", "r5", "r2", "new", "r4", "tie", "r1"}));
    EXPECT_EQ(names(fetch(*c, {"History", std::nullopt, "name", true, 3})), QStringList({"new", "r1", "r2"}));

    // The same after the save, now from the file.
    ASSERT_TRUE(c->save());
    auto reopened = open();
    before.fetchLimit = 0;
    EXPECT_EQ(names(fetch(*reopened, before)), QStringList({"r4", "tie", "new", "r2", "r5"}));
}

TEST_F(ObjectStoreTest, PredicatesOnUnsignedCountsCompareAsUnsigned)
{
    auto c = open();
    addRow(*c, "small", 1, 5);
    addRow(*c, "2^63", 2, quint64(1) << 63);
    addRow(*c, "max", 3, std::numeric_limits<quint64>::max());
    ASSERT_TRUE(c->save());
    auto reopened = open();
    struct Case {
        Op op;
        QVariant value;
        QStringList expected;
    } cases[] = {
        {Op::Greater, QVariant::fromValue(quint64(10)), {"2^63", "max"}},
        {Op::GreaterOrEqual, QVariant::fromValue(quint64(1) << 63), {"2^63", "max"}},
        {Op::Less, QVariant::fromValue(quint64(1) << 63), {"small"}},
        {Op::Equal, QVariant::fromValue(std::numeric_limits<quint64>::max()), {"max"}},
        {Op::LessOrEqual, QVariant(qint64(5)), {"small"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(names(fetch(*reopened, {"History", FetchPredicate{"CellIn", k.op, k.value}, "CellIn", true, 0})),
                  k.expected)
            << k.value.toString().toStdString();
    EXPECT_EQ(names(fetch(*reopened, {"History", std::nullopt, "CellIn", false, 0})),
              QStringList({"max", "2^63", "small"}));
}

// Stored rows written out of key order, with ties and unset keys, read back
// by a context with nothing pending.
TEST_F(ObjectStoreTest, StoredRowsComeInTheRequestedOrderWhateverOrderTheyWereWrittenIn)
{
    {
        auto c = open();
        struct Row {
            const char* name;
            int minute; // < 0: unset
            double ratio;
            quint64 count;
        } rows[] = {
            {"a", 5, 0.5, quint64(1) << 63}, {"b", 1, -1, 5},    {"c", -1, qQNaN(), std::numeric_limits<quint64>::max()},
            {"d", 5, 0.5, 5},                {"e", 3, 2.0, 0},
        };
        for (const Row& r : rows) {
            auto row = c->insertNewObject("History");
            row->setValue(QString(r.name), "name");
            if (r.minute >= 0)
                row->setValue(at(r.minute), "timeStamp");
            if (!qIsNaN(r.ratio))
                row->setValue(r.ratio, "ratio");
            row->setValue(QVariant::fromValue(r.count), "CellIn");
        }
        ASSERT_TRUE(c->save());
    }
    auto c = open();
    struct Case {
        const char* key;
        bool ascending;
        int limit;
        QStringList expected;
    } cases[] = {
        {"timeStamp", true, 0, {"c", "b", "e", "a", "d"}},
        {"timeStamp", false, 0, {"a", "d", "e", "b", "c"}},
        {"timeStamp", true, 2, {"c", "b"}},
        {"timeStamp", false, 2, {"a", "d"}},
        {"ratio", true, 0, {"c", "b", "a", "d", "e"}},
        {"ratio", false, 0, {"e", "a", "d", "b", "c"}},
        {"CellIn", true, 0, {"e", "b", "d", "a", "c"}},
        {"CellIn", false, 3, {"c", "a", "b"}},
        {"name", false, 0, {"e", "d", "c", "b", "a"}},
        {"", true, 3, {"a", "b", "c"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(names(fetch(*c, {"History", std::nullopt, k.key, k.ascending, k.limit})), k.expected)
            << k.key << (k.ascending ? " ascending" : " descending") << " limit " << k.limit;
}

TEST_F(ObjectStoreTest, RowsStillHeldStayTheSameObjectsWhileDroppedOnesAreLetGo)
{
    auto c = open();
    for (int i = 0; i < 200; ++i)
        addRow(*c, "row", i % 60, quint64(i));
    ASSERT_TRUE(c->save());

    std::vector<ManagedObjectPtr> held;
    std::weak_ptr<ManagedObject> dropped;
    {
        const auto rows = fetch(*c, {"History"});
        ASSERT_EQ(rows.size(), 200u);
        for (size_t i = 0; i < rows.size(); i += 2)
            held.push_back(rows[i]);
        dropped = rows[1];
    }
    EXPECT_TRUE(dropped.expired()); // the store keeps no row alive by itself
    for (int round = 0; round < 3; ++round) {
        const auto rows = fetch(*c, {"History", std::nullopt, "CellIn", true, 0});
        ASSERT_EQ(rows.size(), 200u);
        for (size_t i = 0; i < held.size(); ++i)
            ASSERT_EQ(rows[2 * i].get(), held[i].get()) << "round " << round << " row " << 2 * i;
        EXPECT_EQ(rows[1]->valueForKey("CellIn").toULongLong(), 1u);
    }
    // A held row's change is still tracked after the registry was swept.
    held[10]->setValue(QString("changed"), "name");
    EXPECT_TRUE(c->hasChanges());
    ASSERT_TRUE(c->save());
    EXPECT_EQ(names(fetch(*open(), {"History", FetchPredicate{"CellIn", Op::Equal, QVariant::fromValue(quint64(20))}})),
              QStringList({"changed"}));
}

TEST_F(ObjectStoreTest, RowsOutlivingTheirContextStillReadTheirValues)
{
    {
        auto c = open();
        addRow(*c, "kept", 7, std::numeric_limits<quint64>::max());
        ASSERT_TRUE(c->save());
    }
    ManagedObjectPtr row;
    {
        auto c = open();
        row = fetch(*c, {"History"}).front();
    }
    // Nothing was asked of the row before its context went.
    EXPECT_EQ(row->valueForKey("timeStamp").toDateTime(), at(7));
    EXPECT_EQ(row->valueForKey("CellIn").toULongLong(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(row->valueForKey("name"), QVariant(QString("kept")));
    EXPECT_FALSE(row->valueForKey("ratio").isValid());
    row->setValue(QString("late"), "name"); // no context to tell: kept in the row alone
    EXPECT_EQ(row->valueForKey("name"), QVariant(QString("late")));
}

TEST_F(ObjectStoreTest, AContextKeepsWorkingAfterAnotherAddsAColumn)
{
    auto c = open(false);
    addRow(*c, "first", 1);
    ASSERT_TRUE(c->save());
    ASSERT_EQ(fetch(*c, {"History"}).size(), 1u);

    auto wider = open(true); // adds the "note" column under c's kept statements
    ASSERT_TRUE(wider);
    addRow(*c, "second", 2);
    QString error;
    ASSERT_TRUE(c->save(&error)) << error.toStdString();
    EXPECT_EQ(names(fetch(*c, {"History", std::nullopt, "timeStamp", true, 0})), QStringList({"first", "second"}));
    EXPECT_EQ(names(fetch(*wider, {"History"})), QStringList({"first", "second"}));
}

TEST_F(ObjectStoreTest, FetchedRowsAreOneObjectWhoseChangesAndDeletesAreSaved)
{
    {
        auto c = open();
        c->insertNewObject("Wifi")->setValue(QVariant::fromValue(quint64(100)), "cycleInCount");
        addRow(*c, "gone", 1);
        ASSERT_TRUE(c->save());
    }
    auto c = open();
    auto wifi = fetch(*c, {"Wifi"});
    ASSERT_EQ(wifi.size(), 1u);
    EXPECT_EQ(fetch(*c, {"Wifi"}).front().get(), wifi.front().get());
    EXPECT_EQ(wifi.front()->entityName(), "Wifi");
    wifi.front()->setValue(QVariant::fromValue(quint64(200)), "cycleInCount");
    EXPECT_TRUE(c->hasChanges());
    c->deleteObject(fetch(*c, {"History"}).front());
    // Made and dropped before a save: nothing to write.
    c->deleteObject(addRow(*c, "never", 2));
    EXPECT_EQ(fetch(*c, {"History"}).size(), 0u);
    ASSERT_TRUE(c->save());

    auto again = open();
    EXPECT_EQ(fetch(*again, {"Wifi"}).front()->valueForKey("cycleInCount").toULongLong(), 200u);
    EXPECT_TRUE(fetch(*again, {"History"}).empty());
}

TEST_F(ObjectStoreTest, AFileThatIsNotADatabaseIsLeftAlone)
{
    const QByteArray text = "Counters and notes, not a database\n";
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.repeated(200));
    }
    QString error;
    EXPECT_EQ(ManagedObjectContext::open(file(), testModel(), &error), nullptr);
    EXPECT_TRUE(error.contains("not a usable SQLite database")) << error.toStdString();
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text.repeated(200));
    EXPECT_FALSE(QFile::exists(file() + "-wal"));
    EXPECT_FALSE(QFile::exists(file() + "-journal"));

    error.clear();
    EXPECT_EQ(ManagedObjectContext::open(dir.path(), testModel(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ObjectStoreTest, AFailedSaveCommitsNothingAndKeepsChangesPending)
{
    auto c = open();
    auto kept = addRow(*c, "kept", 1);
    ASSERT_TRUE(c->save());
    if (!sqlite3(file(), "CREATE TRIGGER refuse BEFORE INSERT ON History BEGIN SELECT RAISE(ABORT, 'refused'); END;"))
        GTEST_SKIP() << "the sqlite3 tool is not installed";

    kept->setValue(QString("renamed"), "name");
    addRow(*c, "blocked", 2);
    QString error;
    EXPECT_FALSE(c->save(&error));
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    EXPECT_TRUE(c->hasChanges());
    EXPECT_EQ(names(fetch(*c, {"History"})), QStringList({"renamed", "blocked"}));
    EXPECT_EQ(names(fetch(*open(), {"History"})), QStringList({"kept"})); // the update was rolled back too

    ASSERT_TRUE(sqlite3(file(), "DROP TRIGGER refuse;"));
    ASSERT_TRUE(c->save(&error)) << error.toStdString();
    EXPECT_FALSE(c->hasChanges());
    EXPECT_EQ(names(fetch(*open(), {"History"})), QStringList({"renamed", "blocked"}));
}

// Another connection (another program, say the sqlite3 tool) holds the write
// lock: the save waits out the busy time-out and fails, the changes stay
// pending, and the next save after the lock is gone commits them.
TEST_F(ObjectStoreTest, ASaveWhileAnotherConnectionHoldsTheWriteLock)
{
    auto c = open();
    auto kept = addRow(*c, "kept", 1);
    ASSERT_TRUE(c->save());
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
        other.setDatabaseName(file());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE")) << lock.lastError().text().toStdString();

        kept->setValue(QString("renamed"), "name");
        addRow(*c, "waiting", 2);
        QString error;
        EXPECT_FALSE(c->save(&error));
        EXPECT_TRUE(error.contains("locked")) << error.toStdString();
        EXPECT_TRUE(c->hasChanges());
        EXPECT_EQ(names(fetch(*c, {"History"})), QStringList({"renamed", "waiting"}));
        EXPECT_EQ(names(fetch(*open(), {"History"})), QStringList({"kept"}));

        ASSERT_TRUE(lock.exec("ROLLBACK"));
        lock.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase("holder");
    QString error;
    ASSERT_TRUE(c->save(&error)) << error.toStdString();
    EXPECT_FALSE(c->hasChanges());
    EXPECT_EQ(names(fetch(*open(), {"History"})), QStringList({"renamed", "waiting"}));
}

// The bulk read gives what fetched objects hold, stored rows only.
TEST_F(ObjectStoreTest, AScanReadsStoredDatesAndCountsAsFetchesDo)
{
    auto c = open();
    auto a = addRow(*c, "a", 1);
    a->setValue(QVariant::fromValue(std::numeric_limits<quint64>::max()), "CellIn");
    auto b = c->insertNewObject("History"); // no values at all
    ASSERT_TRUE(c->save());
    std::vector<std::pair<ScannedValue, ScannedValue>> rows;
    const auto read = c->scanStoredRows("History", {"timeStamp", "CellIn"},
                                        [&](const ScannedValue* v) { rows.emplace_back(v[0], v[1]); });
    ASSERT_EQ(read, 2u);
    EXPECT_TRUE(rows[0].first.set);
    EXPECT_EQ(rows[0].first.number, a->valueForKey("timeStamp").toDateTime().toMSecsSinceEpoch());
    EXPECT_EQ(quint64(rows[0].second.number), std::numeric_limits<quint64>::max());
    EXPECT_FALSE(rows[1].first.set);
    EXPECT_FALSE(rows[1].second.set);

    QString error;
    EXPECT_FALSE(c->scanStoredRows("History", {"name"}, [](const ScannedValue*) {}, &error)) << "not a date or count";
    EXPECT_FALSE(c->scanStoredRows("Nothing", {"CellIn"}, [](const ScannedValue*) {}));
    b->setValue(QVariant::fromValue<quint64>(5), "CellIn");
    EXPECT_FALSE(c->scanStoredRows("History", {"CellIn"}, [](const ScannedValue*) {})) << "a pending change";
    EXPECT_TRUE(c->scanStoredRows("Wifi", {"cycleInCount"}, [](const ScannedValue*) {})) << "another entity";
}

TEST_F(ObjectStoreTest, NewAttributesBecomeColumnsOfAnExistingStore)
{
    {
        auto c = open(false);
        addRow(*c, "old", 1);
        ASSERT_TRUE(c->save());
    }
    auto c = open(true);
    ASSERT_TRUE(c);
    auto rows = fetch(*c, {"History"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows.front()->valueForKey("note").isValid());
    rows.front()->setValue(QString("added"), "note");
    ASSERT_TRUE(c->save());
    EXPECT_EQ(fetch(*open(true), {"History"}).front()->valueForKey("note"), QVariant(QString("added")));
}

TEST_F(ObjectStoreTest, UnknownEntitiesAndKeysAreErrors)
{
    auto c = open();
    EXPECT_EQ(c->insertNewObject("Nope"), nullptr);
    QString error;
    EXPECT_FALSE(c->executeFetchRequest({"Nope"}, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(c->executeFetchRequest({"History", FetchPredicate{"nope", Op::Equal, 1}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(c->executeFetchRequest({"History", std::nullopt, "nope"}));
    auto row = addRow(*c, "x", 1);
    row->setValue(5, "nope");
    EXPECT_FALSE(row->valueForKey("nope").isValid());
}

} // namespace
} // namespace quovan
