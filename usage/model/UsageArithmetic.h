#pragma once
// The counting of the usage model as small pure functions: restart carry,
// cycle and last-run getters, quota alert choice, projection, badge and
// restart detection. No store, timer or kernel in here.
#include "toolkit/net/ByteCount.h"

#include <QDateTime>
#include <QtGlobal>
#include <optional>

namespace quovan {

// Usage measured in a cycle up to the last sample, added to the carry that the
// cycle already had: old carry + (current >= base ? current - base : 0).
ByteCount carryAtRestart(std::optional<ByteCount> current, std::optional<ByteCount> base,
                         std::optional<ByteCount> oldCarry);

// What a counter that went below its base (or below its last sample) without a
// detected restart leaves behind: the carry grows by what was measured up to
// the last sample and the base starts again at zero, as after a restart.
struct CounterDrop {
    bool dropped = false;
    ByteCount carry = 0;
    ByteCount base = 0;
};
CounterDrop counterDrop(ByteCount counter, std::optional<ByteCount> lastSample, std::optional<ByteCount> base,
                        std::optional<ByteCount> carry);

// Cycle usage from a base and a carry. With haveSample false (no counter read
// yet in this process) the base is never lowered and the counter counts 0.
struct CycleUsage {
    ByteCount bytes = 0;
    std::optional<ByteCount> lowerBaseTo; // set when the stored base must drop to the counter
};
CycleUsage cycleUsage(std::optional<ByteCount> base, std::optional<ByteCount> carry, ByteCount counter,
                      bool haveSample);

// Usage since the last run; UnknownByteCount without a last-run count (or
// before the first sample of the process).
struct LastRunUsage {
    ByteCount bytes = UnknownByteCount;
    std::optional<ByteCount> lowerLastTo;
};
LastRunUsage lastRunUsage(std::optional<ByteCount> last, ByteCount counter, bool haveSample);
// Unknown when either part has its top bit set, else the sum.
ByteCount totalSinceLastRun(ByteCount in, ByteCount out);

// QuotaAlertState values.
enum QuotaAlertState : int { QuotaAlertOff = 0, QuotaAlertArmed = 1, QuotaAlertFired = 3 };

// The level (100, 80 or 50) of the quota alert to fire, first armed level
// reached in that order; 0 for none.
int chooseQuotaAlert(ByteCount total, std::optional<ByteCount> quota, int state50, int state80, int state100);

// Bytes per second since boot (both directions); 0 without a boot time, less
// than 4 hours after boot (or with a boot time in the future) or with an
// unknown count.
float averageUse(const QDateTime& bootTime, const QDateTime& now, ByteCount in, ByteCount out);
// The total projected to the cycle end: total + average x seconds left.
ByteCount projectedBytes(ByteCount total, float average, std::optional<double> secondsToEnd);

// The icon badge: percent of the quota, rounded half away from zero; 0 without
// a quota or with an unknown total. Clamped to the int range.
int badgePercent(std::optional<ByteCount> quota, ByteCount total);

// Restart detection from the boot time and "Previous Reboot Date".
struct RestartCheck {
    bool restarted = false;
    std::optional<QDateTime> store; // the value to store under the key, when one is due
};
// A boot time that lies in the future of now is stored itself, so that the
// same boot is not taken for a restart again at the next sample.
RestartCheck checkRestart(const QDateTime& bootTime, const std::optional<QDateTime>& stored, const QDateTime& now);

} // namespace quovan
