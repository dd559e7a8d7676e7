// The summary's recent days, read from the last days' rows alone, against the
// same days of the whole day history, over stores of many shapes; and the
// store's index that makes the read (and the raw table's first page) cheap.
#include "platform/foundation/Clock.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/DayHistory.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace quovan {

namespace {

// One stored row: a running count at a time, not the bytes of an interval, so a day's use comes
// from differences between rows. An empty boot leaves the column unset in the store and the
// sample's boot empty in the expected days.
struct Row {
    QDateTime at;
    ByteCount in = 0;
    std::optional<QDateTime> boot;
};

// The rows are a function, not a list, because several cases ask Calendar for local days: it is
// called in the test body once Calendar has the case's zone, while the table itself is built
// before any test runs.
struct HistoryCase {
    const char* name;
    const char* zone;
    QDateTime now; // in the case's zone
    std::function<std::vector<Row>(const QDateTime& now)> rows;
    bool shuffled = false;
};

// Rows every `step` seconds from `days` days before now, counts growing by `bytes` a row.
std::vector<Row> steady(const QDateTime& now, int days, int step, ByteCount bytes)
{
    std::vector<Row> rows;
    ByteCount in = 0;
    // The end is left out, so no row falls on now itself: 35 days at 900 s give 96 rows a day,
    // 3360 in all, the last one 15 minutes before now. The rows of one call share one boot time,
    // so they show no restart.
    for (QDateTime t = now.addDays(-days); t < now; t = t.addSecs(step))
        rows.push_back({t, in += bytes, now.addDays(-60)});
    return rows;
}

std::vector<Row> withoutDay(std::vector<Row> rows, const QDate& day)
{
    // The day is taken in Calendar's current zone. The other rows keep their counts, so the growth
    // over the removed day is still there as one larger step at the first row after it.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Row& r) { return Calendar::localDate(r.at) == day; }),
               rows.end());
    return rows;
}

// The whole history's last five days, built from every row as the full build reads them.
std::vector<DayUsageEntry> expectedDays(std::vector<Row> rows, const QDateTime& now)
{
    // Cases may give rows out of time order, as the one with a future row does. The sort is
    // stable, so rows sharing a time would stay in the order given.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.at < b.at; });
    std::vector<HistorySample> samples;
    // Rows later than now are dropped here; otherwise the row 300 days ahead would become the last
    // of the expected days.
    for (const Row& r : rows)
        if (r.at <= now)
            samples.push_back({r.at, r.in, 0, r.boot});
    return lastDayEntries(buildDayHistoryFromSamples(samples), 5);
}

// Writes the rows through the store's own context with a single save at the end. It returns void
// because ASSERT_TRUE can be used only in such a function.
void store(std::vector<Row> rows, bool shuffled)
{
    // The fixed seed gives the same order on every run of a build, so a failure can be repeated.
    // The expected days don't depend on it, as they are built from a sorted copy.
    if (shuffled)
        std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
    auto ctx = QuovanStore::context();
    for (const Row& r : rows) {
        auto row = ctx->insertNewObject(QStringLiteral("History"));
        row->setValue(r.at, QStringLiteral("timeStamp"));
        row->setValue(QVariant::fromValue<quint64>(r.in), QStringLiteral("WifiIn"));
        row->setValue(QVariant::fromValue<quint64>(0), QStringLiteral("WifiOut"));
        if (r.boot)
            row->setValue(*r.boot, QStringLiteral("rebootDate"));
    }
    ASSERT_TRUE(ctx->save());
}

// The hour and minute are clock time in the given zone, not UTC.
QDateTime at(const char* zone, int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(zone));
}

// Each now has to be given in the zone named beside it. The cases move the edges of the last days:
// at 00:20 in Kolkata the newest row is from 23:30 the day before, and in the Berlin case of 31
// March the change to summer time on the 29th makes one of the last days 23 hours long.
const HistoryCase kCases[] = {
    {"35 days every 15 minutes", "UTC", at("UTC", 2026, 6, 20, 14, 3),
     [](const QDateTime& now) { return steady(now, 35, 900, 150000); }},
    {"rows stored out of order", "Europe/Berlin", at("Europe/Berlin", 2026, 6, 20, 9), 
     [](const QDateTime& now) { return steady(now, 20, 1800, 70000); }, true},
    {"a day without rows among the last", "Europe/Berlin", at("Europe/Berlin", 2026, 6, 20, 9),
     [](const QDateTime& now) { return withoutDay(steady(now, 35, 900, 1000), Calendar::localDate(now).addDays(-2)); }},
    {"no rows in the last two days", "UTC", at("UTC", 2026, 6, 20, 12),
     [](const QDateTime& now) { return steady(now.addDays(-2), 30, 1800, 2500); }},
    {"no row yet today", "Asia/Kolkata", at("Asia/Kolkata", 2026, 6, 20, 0, 20),
     [](const QDateTime& now) { return steady(Calendar::startOfDay(Calendar::localDate(now)), 20, 1800, 3000); }},
    {"a long gap before the last days", "UTC", at("UTC", 2026, 6, 20, 12),
     [](const QDateTime& now) {
         // These rows run from 35 to 30 days before now and end at 120 * 500 = 60000. The recent
         // ones start again at 800 with a later boot time, so across the gap of 27 days the count
         // falls as well.
         auto rows = steady(now.addDays(-30), 5, 3600, 500);
         auto recent = steady(now, 3, 3600, 800);
         rows.insert(rows.end(), recent.begin(), recent.end());
         return rows;
     }},
    {"only a few rows, all recent", "America/Santiago", at("America/Santiago", 2026, 6, 20, 12),
     [](const QDateTime& now) {
         // In local time these are 06:00 and 16:00 on 19 June and 11:59 on the 20th. There is no
         // row before the last days to count from, and no boot time.
         return std::vector<Row>{{now.addSecs(-30 * 3600), 100, {}}, {now.addSecs(-20 * 3600), 900, {}}, {now.addSecs(-60), 5000, {}}};
     }},
    {"a restart in the last days", "UTC", at("UTC", 2026, 6, 20, 12),
     [](const QDateTime& now) {
         auto rows = steady(now, 12, 1200, 9000);
         for (Row& r : rows)
             if (r.at > now.addDays(-3)) {
                 // 12 days of 72 rows end at 7,776,000, so 3,888,000 is taken off each row after
                 // the cut: the count falls from 5,841,000 to 1,962,000 there and grows on as
                 // before. The last row is changed last, so the amount stays the same for the
                 // whole loop.
                 r.in -= rows.back().in / 2;
                 r.boot = now.addDays(-3);
             }
         return rows;
     }},
    {"rows at midnight and from the future", "Pacific/Marquesas", at("Pacific/Marquesas", 2026, 6, 20, 1, 30),
     [](const QDateTime& now) {
         auto rows = steady(Calendar::startOfDay(Calendar::localDate(now)), 10, 21600, 40000);
         rows.push_back({now.addDays(300), 1, {}});
         // The future row was just added, so size() - 2 is the last steady row, at 18:00 the day
         // before with 1,600,000. This one, at 01:20 today, adds 70 to it and is stored after a
         // row with a later time.
         rows.push_back({now.addSecs(-600), rows[rows.size() - 2].in + 70, now.addDays(-60)});
         return rows;
     }},
    {"the last days across a clock change", "Europe/Berlin", at("Europe/Berlin", 2026, 3, 31, 8),
     [](const QDateTime& now) { return steady(now, 25, 600, 3000); }},
};

class RecentDayHistoryTest : public ::testing::TestWithParam<HistoryCase> {
protected:
    UsageBench bench;
    // Calendar's zone outlives the test, so it is handed back here and the next test does not
    // start in this case's zone.
    void TearDown() override { Calendar::setTimeZoneForTesting(QTimeZone()); }
};

} // namespace

TEST_P(RecentDayHistoryTest, TheLastDaysAreTheWholeHistorysOwn)
{
    const HistoryCase& c = GetParam();
    // The zone has to be set before c.rows is called below, as the cases use Calendar to find
    // midnight and local days.
    Calendar::setTimeZoneForTesting(QTimeZone(c.zone));
    bench.setNow(c.now);
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    const std::vector<Row> rows = c.rows(c.now);
    store(rows, c.shuffled);

    // This read has to come before buildDayHistory below; after it, the comparison would no longer
    // test the read from the last days' rows.
    const auto recent = model.recentDayHistory(&model.wifi());
    const std::vector<DayUsageEntry> expected = expectedDays(rows, c.now);
    ASSERT_TRUE(recent);
    // Ends the test when the sizes differ, as the loop indexes both lists by the expected size.
    ASSERT_EQ(recent->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*recent)[i].date, expected[i].date);
        EXPECT_EQ((*recent)[i].usedIn, expected[i].usedIn);
        EXPECT_EQ((*recent)[i].usedOut, expected[i].usedOut);
    }
    // Once the whole history has been built, the summary reads from it.
    const auto whole = model.buildDayHistory(&model.wifi());
    ASSERT_TRUE(whole);
    const auto again = model.recentDayHistory(&model.wifi());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->back().total, whole->back().total);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecentDayHistoryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must differ from each other: "no row yet today"
                             // becomes "no_row_yet_today".
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(uchar(ch)); }, '_');
                             return name;
                         });

// The index on the rows' time: made for an older store too, read in the
// range read, and taken for a first page in time order.
TEST(HistoryIndex, ExistingStoresGetItAndRangeReadsUseIt)
{
    UsageBench bench;
    const QString path = bench.documents() + "/Quovan.sqlite";
    {
        // The file is made before the context is first asked for, so the store finds an existing
        // table without an index. The connection and its query live in an inner block because Qt
        // wants both gone before removeDatabase.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE History (Z_PK INTEGER PRIMARY KEY, timeStamp REAL, WifiIn INTEGER)")));
            for (int i = 0; i < 50; ++i)
                ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO History (timeStamp, WifiIn) VALUES (%1, %2)").arg(1000000000 + i * 3600).arg(i)));
        }
        QSqlDatabase::removeDatabase(name);
    }
    auto ctx = QuovanStore::context();
    ASSERT_TRUE(ctx);
    size_t seen = 0;
    // Row i holds the count i at hour i. The range starts at row 40's time and asks for one row
    // before it, so the callback gets 39 first and then 40 to 49, with seen running from 0 to 10.
    const auto read = ctx->scanStoredRowsFrom(QStringLiteral("History"), {QStringLiteral("timeStamp"), QStringLiteral("WifiIn")}, 2,
                                              QDateTime::fromSecsSinceEpoch(qint64(1.0e9) + 40 * 3600, Qt::UTC), 1,
                                              [&](const ScannedValue* v) { EXPECT_EQ(v[1].number, qint64(39 + seen++)); });
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, 11u); // the row before the range and the ten in it

    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        QStringList plans;
        for (const char* sql : {"EXPLAIN QUERY PLAN SELECT * FROM History ORDER BY timeStamp DESC, Z_PK LIMIT 26",
                                "EXPLAIN QUERY PLAN SELECT timeStamp FROM History WHERE timeStamp >= 5 ORDER BY timeStamp, Z_PK",
                                // the start-up purge's rows older than 35 days
                                "EXPLAIN QUERY PLAN SELECT * FROM History WHERE timeStamp < 5 ORDER BY timeStamp DESC, Z_PK"}) {
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql)));
            QString plan;
            // SQLite puts the readable text of a plan step in the fourth column, and a plan can
            // have several steps, so they are joined before the search.
            while (q.next())
                plan += q.value(3).toString() + "; ";
            plans << plan;
        }
        for (const QString& plan : plans) {
            EXPECT_TRUE(plan.contains(QStringLiteral("History_timeStamp"))) << plan.toStdString();
            // A sort of ties alone is fine; a sort of every row is not.
            EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY"))) << plan.toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace quovan
