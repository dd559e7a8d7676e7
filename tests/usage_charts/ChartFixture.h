#pragma once
// A usage bench for the chart tests: a fixed clock and zone, an English
// locale for the dated titles, and "History" rows written straight into the
// store.
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ChartTypes.h"
#include "platform/ui/UIDevice.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanStore.h"
#include "usage/model/QuovanUsageModel.h"

#include <QLocale>
#include <ostream>
#include <gtest/gtest.h>

namespace quovan {

constexpr ByteCount MiB = 1ull << 20;

inline void PrintTo(const ChartPlotRange& r, std::ostream* os) { *os << "(" << r.location << ", " << r.length << ")"; }

class ChartTest : public ::testing::Test {
protected:
    std::unique_ptr<UsageBench> benchPtr = std::make_unique<UsageBench>();
    UsageBench& bench() { return *benchPtr; }

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useZone("UTC");
        // An earlier test may have left the tablet chosen.
        UIDevice::currentDevice()->setUserInterfaceIdiomForTesting(UIUserInterfaceIdiomPhone);
    }
    // A new installation (folders, store, settings), for a table of cases.
    void freshBench()
    {
        benchPtr.reset();
        benchPtr = std::make_unique<UsageBench>();
        useZone("UTC");
    }

    // Also moves the clock to the same wall-clock time in the new zone.
    void useZone(const char* zone)
    {
        const QTimeZone tz(zone);
        Calendar::setTimeZoneForTesting(tz);
        bench().setNow(QDateTime(QDate(2024, 5, 31), QTime(12, 0), tz));
    }
    void setNow(QDate day, QTime time = QTime(12, 0)) { bench().setNow(QDateTime(day, time, Calendar::timeZone())); }

    static QDateTime local(QDate day, QTime time = QTime(0, 0)) { return QDateTime(day, time, Calendar::timeZone()); }

    static void addRow(const QDateTime& t, ByteCount cellIn, ByteCount cellOut, ByteCount wifiIn = 0,
                       ByteCount wifiOut = 0)
    {
        auto ctx = QuovanStore::context();
        auto row = ctx->insertNewObject(QStringLiteral("History"));
        row->setValue(t, QStringLiteral("timeStamp"));
        row->setValue(QVariant::fromValue<quint64>(cellIn), QStringLiteral("CellIn"));
        row->setValue(QVariant::fromValue<quint64>(cellOut), QStringLiteral("CellOut"));
        row->setValue(QVariant::fromValue<quint64>(wifiIn), QStringLiteral("WifiIn"));
        row->setValue(QVariant::fromValue<quint64>(wifiOut), QStringLiteral("WifiOut"));
        ASSERT_TRUE(ctx->save());
    }

    // One row at noon of each day from first to last (inclusive): the
    // cellular interface receives k MiB and sends k/2 MiB up to day k, Wi-Fi
    // twice that. Returns the counts the next day's row would carry.
    struct Counts {
        ByteCount cellIn, cellOut, wifiIn, wifiOut;
    };
    static Counts addDailyRows(QDate first, QDate last)
    {
        Counts c{};
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            addRow(local(d, QTime(12, 0)), c.cellIn, c.cellOut, c.wifiIn, c.wifiOut);
            c.cellIn += MiB;
            c.cellOut += MiB / 2;
            c.wifiIn += 2 * MiB;
            c.wifiOut += MiB;
        }
        return c;
    }

    static void setDisplayUnits(const QVariant& v) { UserDefaults::standard().setObject(v, QStringLiteral("Display Units")); }
};

} // namespace quovan
