// The two history tables over fixture rows of a real store: counts with
// their growth in brackets, a restart row, rows without a field or of the
// wrong type, rows from the future, an empty store, one row, the day table
// in two units, and a screenshot of each.
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIKit.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SummaryScene.h"
#include "toolkit/ui/VazStringValue.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/HistoryDayCell.h"
#include "usage/screens/HistoryDumpCell.h"
#include "usage/screens/QuovanHistDayDumpVC.h"
#include "usage/screens/QuovanHistDumpVC.h"

#include <gtest/gtest.h>

namespace quovan {
namespace {

constexpr ByteCount MB = 1048576;

QuovanUsageModel& model() { return QuovanUsageModel::defaultModel(); }

struct Row {
    QDateTime at;
    std::vector<std::pair<const char*, QVariant>> fields;
};

QVariant count(quint64 v) { return QVariant::fromValue<quint64>(v); }

// Writes the rows to the store as they are (fields left out stay absent).
void storeRows(const std::vector<Row>& rows)
{
    model();
    auto ctx = QuovanStore::context();
    for (const Row& r : rows) {
        ManagedObjectPtr row = ctx->insertNewObject(QStringLiteral("History"));
        row->setValue(r.at, QStringLiteral("timeStamp"));
        for (const auto& [key, value] : r.fields)
            row->setValue(value, QString::fromLatin1(key));
    }
    ASSERT_TRUE(ctx->save());
}

template <class VC>
VC* push(SummaryScene& s, const char* scene)
{
    auto vc = s.summary()->storyboard()->instantiateViewControllerWithIdentifier(QString::fromLatin1(scene));
    s.nav->pushViewController(vc, false);
    settle();
    return dynamic_cast<VC*>(s.top());
}

HistoryDumpCell* dumpRow(QuovanHistDumpVC* t, int r) { return dynamic_cast<HistoryDumpCell*>(visibleCell(t->tableView(), r)); }
HistoryDayCell* dayRow(QuovanHistDayDumpVC* t, int r) { return dynamic_cast<HistoryDayCell*>(visibleCell(t->tableView(), r)); }

struct HistoryBench {
    HistoryBench()
    {
        Calendar::setTimeZoneForTesting(QTimeZone::utc());
        bench.setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0), QTimeZone::utc()));
        // No good reading, so no row of the start's own: the tables show the rows stored here.
        bench.setReadResult(CounterQueryFailed);
    }
    QDateTime at(int day, int hour) const { return QDateTime(QDate(2024, 5, day), QTime(hour, 0), QTimeZone::utc()); }
    UsageBench bench;
};

TEST(HistoryDumpTable, CountsGrowthRestartsOddRowsAndTheFuture)
{
    HistoryBench h;
    const QDateTime boot = h.at(1, 8);
    storeRows({
        {h.at(9, 9), {{"CellIn", count(1000)}, {"CellOut", count(10)}, {"WifiIn", count(0)}, {"WifiOut", count(0)}, {"rebootDate", boot}}},
        // All bits set: printed signed, and a growth of all ones is the formatter's "Unknown".
        {h.at(9, 10), {{"CellIn", count(3000)}, {"CellOut", count(20)}, {"WifiIn", count(4096)}, {"WifiOut", count(~quint64(0))}, {"rebootDate", boot}}},
        {h.at(9, 11), {{"CellIn", count(5000)}, {"CellOut", count(30)}, {"WifiIn", QStringLiteral("lots")}}}, // no reboot date, a text count
        {h.at(9, 12), {{"CellIn", count(100)}, {"CellOut", count(40)}}},                                       // after a restart
        {h.at(20, 0), {{"CellIn", count(7000)}}},                                                              // stamped in the future
    });
    SummaryScene s(h.bench);
    auto* t = push<QuovanHistDumpVC>(s, "HistoryDump");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->tableView()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(t->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).height(), 150);
    const DateFormatter dates(DateStyle::Short, DateStyle::Short);
    struct Expect {
        QDateTime stamp;
        QString cellIn, cellOut, wifiIn, wifiOut, reboot;
    };
    const QString wrapped = QStringLiteral("18014398509481979.21 KB"); // (100 - 5000) mod 2^64 bytes
    const std::vector<Expect> expected = {
        {h.at(20, 0), "7000 (6.73 KB)", "0 (18014398509481983.96 KB)", "0 (0.00 KB)", "0 (0.00 KB)", ""},
        {h.at(9, 12), "100 (" + wrapped + ")", "40 (0.00 KB)", "0 (0.00 KB)", "0 (0.00 KB)", ""},
        {h.at(9, 11), "5000 (1.95 KB)", "30 (0.00 KB)", "0 (18014398509481980.00 KB)", "0 (0.00 KB)", ""},
        {h.at(9, 10), "3000 (1.95 KB)", "20 (0.00 KB)", "4096 (4.00 KB)", "-1 (Unknown)", dates.stringFromDate(boot)},
        {h.at(9, 9), "1000 (0.97 KB)", "10 (0.00 KB)", "0 (0.00 KB)", "0 (0.00 KB)", dates.stringFromDate(boot)},
    };
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        HistoryDumpCell* c = dumpRow(t, r);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->dateStampLabel->text(), dates.stringFromDate(expected[size_t(r)].stamp));
        EXPECT_EQ(c->cellInLabel->text(), expected[size_t(r)].cellIn);
        EXPECT_EQ(c->cellOutLabel->text(), expected[size_t(r)].cellOut);
        EXPECT_EQ(c->wifiInLabel->text(), expected[size_t(r)].wifiIn);
        EXPECT_EQ(c->wifiOutLabel->text(), expected[size_t(r)].wifiOut);
        EXPECT_EQ(c->locationLabel->text(), QStringLiteral("0.000000 0.000000"));
        EXPECT_EQ(c->rebootLabel->text(), expected[size_t(r)].reboot);
    }

    // "Clear" shows the same rows again and deletes nothing.
    ASSERT_TRUE(s.tapBarButton(QStringLiteral("Clear")));
    EXPECT_EQ(t->tableView()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(dumpRow(t, 1)->cellInLabel->text(), "100 (" + wrapped + ")");
    EXPECT_EQ(model().getHistory().size(), 5u);
}

TEST(HistoryDumpTable, ALongHistoryShowsItsNewestRowsAtOnceAndTheSameRowsWhenWhole)
{
    HistoryBench h;
    std::vector<Row> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back({h.at(9, 0).addSecs(600 * i), {{"CellIn", count(quint64(i) * i * 1000)}, {"WifiOut", count(quint64(60 - i))}}});
    storeRows(rows);
    SummaryScene s(h.bench);
    auto vc = s.summary()->storyboard()->instantiateViewControllerWithIdentifier(QStringLiteral("HistoryDump"));
    s.nav->pushViewController(vc, false); // no event-loop pass yet
    auto* t = dynamic_cast<QuovanHistDumpVC*>(vc.get());
    ASSERT_NE(t, nullptr);
    const int first = t->tableView()->numberOfRowsInSection(0);
    ASSERT_GT(first, 0);
    QStringList before;
    for (int r = 0; r < first; ++r)
        before << dumpRow(t, r)->cellInLabel->text() + dumpRow(t, r)->wifiOutLabel->text();
    settle();
    ASSERT_EQ(t->tableView()->numberOfRowsInSection(0), 60);
    for (int r = 0; r < first; ++r)
        EXPECT_EQ(dumpRow(t, r)->cellInLabel->text() + dumpRow(t, r)->wifiOutLabel->text(), before[r]) << r;
    EXPECT_EQ(dumpRow(t, 59)->cellInLabel->text(), QStringLiteral("0 (0.00 KB)"));
    EXPECT_EQ(dumpRow(t, 0)->cellInLabel->text(), QStringLiteral("3481000 (114.25 KB)")); // 59² − 58² thousand
}

TEST(HistoryTables, EmptyStoreAndASingleRow)
{
    HistoryBench h;
    {
        SummaryScene s(h.bench);
        model().setActiveIfa(&model().cell());
        auto* dump = push<QuovanHistDumpVC>(s, "HistoryDump");
        ASSERT_NE(dump, nullptr);
        EXPECT_EQ(dump->tableView()->numberOfRowsInSection(0), 0);
        s.tapBack();
        auto* days = push<QuovanHistDayDumpVC>(s, "DayHistoryDump");
        ASSERT_NE(days, nullptr);
        EXPECT_EQ(days->tableView()->numberOfRowsInSection(0), 0);
    }
    UsageBench::restartProgram();
    storeRows({{h.at(9, 9), {{"CellIn", count(1000)}, {"CellOut", count(2048)}}}});
    SummaryScene s(h.bench);
    model().setActiveIfa(&model().cell());
    auto* dump = push<QuovanHistDumpVC>(s, "HistoryDump");
    ASSERT_EQ(dump->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(dumpRow(dump, 0)->cellInLabel->text(), QStringLiteral("1000 (0.97 KB)"));
    EXPECT_EQ(dumpRow(dump, 0)->cellOutLabel->text(), QStringLiteral("2048 (2.00 KB)"));
    s.tapBack();
    auto* days = push<QuovanHistDayDumpVC>(s, "DayHistoryDump");
    EXPECT_EQ(days->tableView()->numberOfRowsInSection(0), 0);
}

TEST(HistoryDayTable, OneRowPerDayOldestFirstInTheChosenUnit)
{
    for (int units : {0, 1}) {
        SCOPED_TRACE(units);
        HistoryBench h;
        UserDefaults::standard().setInteger(units, QStringLiteral("Display Units"));
        // Day 7 without rows; Wi-Fi counts must not leak into the cellular days.
        storeRows({
            {h.at(5, 1), {{"CellIn", count(0)}, {"CellOut", count(0)}, {"WifiIn", count(0)}}},
            {h.at(5, 23), {{"CellIn", count(10 * MB)}, {"CellOut", count(1 * MB)}, {"WifiIn", count(900 * MB)}}},
            {h.at(6, 12), {{"CellIn", count(30 * MB)}, {"CellOut", count(2 * MB)}, {"WifiIn", count(901 * MB)}}},
            {h.at(8, 12), {{"CellIn", count(50 * MB)}, {"CellOut", count(3 * MB)}, {"WifiIn", count(902 * MB)}}},
        });
        SummaryScene s(h.bench);
        model().setActiveIfa(&model().cell());
        auto* t = push<QuovanHistDayDumpVC>(s, "DayHistoryDump");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->title(), QStringLiteral("Cellular Days"));
        const std::vector<DayUsageEntry>& list = t->dayHistory();
        ASSERT_EQ(t->tableView()->numberOfRowsInSection(0), int(list.size()));
        ASSERT_GE(list.size(), 4u);
        const VazStringValue unit = VazStringValue::initWithUnits(units);
        const DateFormatter dates(DateStyle::Short, DateStyle::Short);
        int emptyDays = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            if (i > 0) {
                EXPECT_LT(list[i - 1].date, list[i].date) << "oldest day first";
            }
            HistoryDayCell* c = dayRow(t, int(i));
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->dateLabel->text(), dates.stringFromDate(list[i].date));
            EXPECT_EQ(c->inLabel->text(), unit.stringValueWithUnits(list[i].usedIn));
            EXPECT_EQ(c->outLabel->text(), unit.stringValueWithUnits(list[i].usedOut));
            EXPECT_EQ(c->totalLabel->text(), unit.stringValueWithUnits(list[i].total));
            if (Calendar::localDate(list[i].date) == QDate(2024, 5, 7)) {
                ++emptyDays;
                const QString zero = units == 0 ? QStringLiteral("0.00 MB") : QStringLiteral("0.00 KB");
                EXPECT_EQ(c->inLabel->text(), zero);
                EXPECT_EQ(c->outLabel->text(), zero);
                EXPECT_EQ(c->totalLabel->text(), zero);
            }
            EXPECT_LE(list[i].usedIn, 50 * MB) << "only cellular counts";
        }
        EXPECT_EQ(emptyDays, 1);
    }
}

TEST(HistoryTablesScreenshots, BothTablesInBothIdioms)
{
    for (int idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad})
    for (bool smallest : {false, true}) {
        const QString suffix = QString::fromLatin1(idiom == UIUserInterfaceIdiomPad ? "_pad" : "_phone") +
                               QString::fromLatin1(smallest ? "_smallest" : "");
        HistoryBench h;
        std::vector<Row> rows;
        for (int i = 0; i < 12; ++i)
            rows.push_back({h.at(5 + i / 4, 6 * (i % 4)),
                            {{"CellIn", count(quint64(i) * 37 * MB)}, {"CellOut", count(quint64(i) * MB)},
                             {"WifiIn", count(i == 6 ? 5 : quint64(i) * 300 * MB)}, {"WifiOut", count(quint64(i) * 9 * MB)},
                             {"rebootDate", h.at(1, 8)}}});
        storeRows(rows);
        SummaryScene s(h.bench, true, idiom);
        if (smallest)
            s.window->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        model().setActiveIfa(&model().wifi());
        for (const char* scene : {"HistoryDump", "DayHistoryDump"}) {
            push<UITableViewController>(s, scene);
            const QImage shot = grabView(s.window.get());
            EXPECT_FALSE(isBlankImage(shot));
            EXPECT_TRUE(labelsFit(s.window.get())) << scene;
            saveScreenshotIfAsked(shot, QString::fromLatin1(scene) + suffix);
            s.tapBack();
        }
    }
}

} // namespace
} // namespace quovan
