#include "usage/model/UsageArithmetic.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

namespace quovan {

namespace {
constexpr auto none = std::nullopt;
constexpr ByteCount kTop = ByteCount(1) << 63;
} // namespace

TEST(RestartCarry, NeverDropsTheEarlierCarry)
{
    struct Case {
        std::optional<ByteCount> current, base, carry;
        ByteCount expected;
    } cases[] = {
        {1500, 1000, 200, 700},
        {1500, 1000, none, 500},
        {900, 1000, 200, 200}, // last sample below the base: only the earlier carry
        {none, 1000, 300, 300}, // no sample in the row yet
        {1500, none, 0, 1500},
        {UnknownByteCount, 0, 5, 4}, // wraps modulo 2^64 like every sum of counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(carryAtRestart(c.current, c.base, c.carry), c.expected);
}

TEST(CounterDrop, FoldsTheMeasuredUsageIntoTheCarry)
{
    // Below the last sample: what was measured up to it becomes carry.
    CounterDrop d = counterDrop(40, 1500, 1000, 300);
    EXPECT_TRUE(d.dropped);
    EXPECT_EQ(d.carry, 800u);
    EXPECT_EQ(d.base, 0u);
    // Below the base with no sample known: the carry stays.
    d = counterDrop(40, none, 1000, 300);
    EXPECT_TRUE(d.dropped);
    EXPECT_EQ(d.carry, 300u);
    // Rising counts, or no base and no sample: nothing to do.
    EXPECT_FALSE(counterDrop(1600, 1500, 1000, 300).dropped);
    EXPECT_FALSE(counterDrop(1000, 1000, 1000, 0).dropped);
    EXPECT_FALSE(counterDrop(0, none, none, none).dropped);
}

TEST(CycleUsageGetter, TableOfCases)
{
    struct Case {
        std::optional<ByteCount> base, carry;
        ByteCount counter;
        bool haveSample;
        ByteCount bytes;
        std::optional<ByteCount> lowered;
    } cases[] = {
        {1000, 200, 1500, true, 700, none},
        {1000, none, 1000, true, 0, none},
        {none, 50, 400, true, 450, none},
        {1000, 300, 40, true, 300, 40}, // counter below the base: the base drops to it
        {1000, 300, 0, false, 300, none}, // before the first sample the base is left alone
        {0, 0, UnknownByteCount, true, UnknownByteCount, none},
        {kTop, 0, UnknownByteCount, true, kTop - 1, none},
    };
    for (const Case& c : cases) {
        const CycleUsage u = cycleUsage(c.base, c.carry, c.counter, c.haveSample);
        EXPECT_EQ(u.bytes, c.bytes);
        EXPECT_EQ(u.lowerBaseTo, c.lowered);
    }
}

TEST(LastRunGetter, TableOfCases)
{
    struct Case {
        std::optional<ByteCount> last;
        ByteCount counter;
        bool haveSample;
        ByteCount bytes;
        std::optional<ByteCount> lowered;
    } cases[] = {
        {none, 500, true, UnknownByteCount, none},
        {100, 500, true, 400, none},
        {900, 500, true, 0, 500}, // last-run count above the counter: lowered to it
        {100, 0, false, UnknownByteCount, none},
    };
    for (const Case& c : cases) {
        const LastRunUsage u = lastRunUsage(c.last, c.counter, c.haveSample);
        EXPECT_EQ(u.bytes, c.bytes);
        EXPECT_EQ(u.lowerLastTo, c.lowered);
    }
    EXPECT_EQ(totalSinceLastRun(UnknownByteCount, 5), UnknownByteCount);
    EXPECT_EQ(totalSinceLastRun(5, kTop), UnknownByteCount);
    EXPECT_EQ(totalSinceLastRun(5, 7), 12u);
}

TEST(QuotaAlertChoice, FirstArmedLevelIn100_80_50Order)
{
    constexpr int off = QuotaAlertOff, armed = QuotaAlertArmed, fired = QuotaAlertFired;
    struct Case {
        ByteCount total;
        std::optional<ByteCount> quota;
        int s50, s80, s100;
        int level;
    } cases[] = {
        {850, 1000, armed, armed, armed, 80},
        {850, 1000, armed, fired, armed, 50},   // the next sample after the 80 % alert
        {850, 1000, fired, fired, armed, 0},
        {999, 1000, armed, armed, armed, 80},   // no 100 % below the quota
        {1000, 1000, armed, armed, armed, 100},
        {1200, 1000, armed, off, fired, 50},    // reached but not armed: the next lower one
        {499, 1000, armed, armed, armed, 0},
        {500, 1000, armed, armed, armed, 50},
        {800, 1000, off, armed, off, 80},
        {5000, 0, armed, armed, armed, 0},      // no quota
        {5000, none, armed, armed, armed, 0},
        {UnknownByteCount, 1000, armed, armed, armed, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseQuotaAlert(c.total, c.quota, c.s50, c.s80, c.s100), c.level) << c.total;
}

TEST(Projection, AverageSinceBootAndRemainingTime)
{
    const QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    // 6 hours after boot, 1,000,000 bytes: about 46.3 B/s; 10 days left add about 40 MB.
    const float avg = averageUse(now.addSecs(-6 * 3600), now, 600000, 400000);
    EXPECT_NEAR(avg, 1000000.0 / 21600.0, 1e-3);
    EXPECT_NEAR(double(projectedBytes(5000, avg, 10 * 86400.0)), 5000 + 40000000.0, 1000.0);
    // Under 4 hours, a boot in the future, no boot time, unknown counts: no average.
    EXPECT_EQ(averageUse(now.addSecs(-3 * 3600), now, 600000, 400000), 0.0f);
    EXPECT_EQ(averageUse(now.addSecs(-14399), now, 1, 1), 0.0f);
    EXPECT_GT(averageUse(now.addSecs(-14400), now, 14400, 0), 0.0f); // exactly 4 hours counts
    EXPECT_EQ(averageUse(now.addSecs(3600), now, 600000, 400000), 0.0f);
    EXPECT_EQ(averageUse(QDateTime(), now, 600000, 400000), 0.0f);
    EXPECT_EQ(averageUse(now.addSecs(-6 * 3600), now, UnknownByteCount, 0), 0.0f);
    // Without an average, the total; without an end date, no remaining time.
    EXPECT_EQ(projectedBytes(5000, 0, 86400.0), 5000u);
    EXPECT_EQ(projectedBytes(5000, 46.3f, std::nullopt), 5000u);
    EXPECT_EQ(projectedBytes(UnknownByteCount, 46.3f, 86400.0), UnknownByteCount);
    EXPECT_EQ(projectedBytes(5000, 1.0f, -10000.0), 0u); // an end date already passed
    EXPECT_EQ(projectedBytes(kTop, 1e30f, 86400.0), UnknownByteCount - 1); // saturates, never wraps
}

TEST(Badge, PercentRoundedHalfAwayFromZero)
{
    struct Case {
        std::optional<ByteCount> quota;
        ByteCount total;
        int badge;
    } cases[] = {
        {1000, 995, 100}, {1000, 1500, 150}, {1000, 4, 0}, {1000, 5, 1}, {1000, 0, 0},
        {none, 995, 0},   {0, 995, 0},       {1000, UnknownByteCount, 0},
        {1, UnknownByteCount - 1, std::numeric_limits<int>::max()}, // clamped, never undefined
    };
    for (const Case& c : cases)
        EXPECT_EQ(badgePercent(c.quota, c.total), c.badge) << c.total;
}

TEST(RestartDetection, HundredSecondsAfterTheStoredMoment)
{
    const QDateTime stored = QDateTime(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc());
    const QDateTime now = stored.addSecs(3600);
    // First run: the current time is stored, no restart.
    RestartCheck c = checkRestart(stored.addSecs(-50), std::nullopt, now);
    EXPECT_FALSE(c.restarted);
    EXPECT_EQ(c.store, now);
    c = checkRestart(stored.addSecs(99), stored, now);
    EXPECT_FALSE(c.restarted);
    EXPECT_FALSE(c.store);
    c = checkRestart(stored.addSecs(100), stored, now);
    EXPECT_TRUE(c.restarted);
    EXPECT_EQ(c.store, now); // the moment it was handled, not the boot time
    // A boot time in the future of the clock is stored itself, so that the
    // same boot does not count again at the next sample.
    c = checkRestart(now.addSecs(500), stored, now);
    EXPECT_TRUE(c.restarted);
    ASSERT_TRUE(c.store);
    EXPECT_FALSE(checkRestart(now.addSecs(500), *c.store, now).restarted);
    // No boot time: detection is off and nothing is written.
    c = checkRestart(QDateTime(), std::nullopt, now);
    EXPECT_FALSE(c.restarted);
    EXPECT_FALSE(c.store);
}

} // namespace quovan
