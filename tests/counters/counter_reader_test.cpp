// The counter reader against scripted tables: which record each interface
// goes to, and what a failed or partial read leaves behind.
#include "toolkit/net/VazInterfaceData.h"

#include <gtest/gtest.h>
#include <cstring>

namespace quovan {
namespace {

LinkCounters link(const char* name, quint64 in, quint64 out, bool up = true)
{
    LinkCounters l;
    l.name = QString::fromLatin1(name);
    l.up = up;
    l.rxBytes = in;
    l.txBytes = out;
    return l;
}

// A source whose next answer the test sets.
struct Script {
    std::vector<LinkCounters> table;
    int result = CounterReadOk;
    int reads = 0;
    std::shared_ptr<CounterSource> source()
    {
        return std::make_shared<FunctionCounterSource>([this](std::vector<LinkCounters>& out) {
            ++reads;
            if (result == CounterReadOk)
                out = table;
            return result;
        });
    }
};

BootTimeSource fixedBoot(qint64 seconds)
{
    return [seconds] { return std::optional<qint64>(seconds); };
}

TEST(CounterReader, NewReaderHasFilledRecordsButZeroCounts)
{
    Script script;
    script.table = {link("en0", 1000, 2000), link("pdp_ip0", 30, 40)};
    VazInterfaceData reader(script.source(), fixedBoot(1700000000));
    EXPECT_EQ(script.reads, 1);
    EXPECT_STREQ(reader.WIFI().name, "en0");
    EXPECT_EQ(reader.WIFI().ibytes, 1000u);
    EXPECT_EQ(reader.wifiInBytes(), 0u);
    EXPECT_EQ(reader.wifiOutBytes(), 0u);
    EXPECT_EQ(reader.cellInBytes(), 0u);
    EXPECT_EQ(reader.cellOutBytes(), 0u);
    EXPECT_TRUE(reader.updateDate().isValid());

    ASSERT_EQ(reader.update(), 0);
    EXPECT_EQ(reader.wifiInBytes(), 1000u);
    EXPECT_EQ(reader.wifiOutBytes(), 2000u);
    EXPECT_EQ(reader.cellInBytes(), 30u);
    EXPECT_EQ(reader.cellOutBytes(), 40u);
}

TEST(CounterReader, NamesChooseTheirRecords)
{
    struct Case {
        const char* name;
        bool up;
        const char* record; // which record it lands in
        const char* stored; // the name kept there
    } cases[] = {
        {"en0", true, "WIFI", "en0"},
        {"en0", false, "WIFI", "en0*"},
        {"EN0", true, "WIFI", "EN0"},
        {"en0.5", true, "WIFI", "en0.5"}, // only the first three characters count
        {"PDP_IP0", true, "edge3G", "PDP_IP0"},
        {"pdp_ip0", false, "edge3G", "pdp_ip0*"},
        {"pdp_ip1", true, "edge", "pdp_ip1"},
        {"en1", true, "other", "en1"},
        {"en", true, "other", "en"},
        {"lo", false, "other", "lo*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        script.table = {link(c.name, 111, 222, c.up)};
        VazInterfaceData reader(script.source(), fixedBoot(0));
        ASSERT_EQ(reader.update(), 0);
        const data_info* records[] = {&reader.WIFI(), &reader.edge3G(), &reader.edge(), &reader.other()};
        const char* names[] = {"WIFI", "edge3G", "edge", "other"};
        for (int i = 0; i < 4; ++i) {
            if (std::strcmp(names[i], c.record) == 0) {
                EXPECT_STREQ(records[i]->name, c.stored);
                EXPECT_EQ(records[i]->ibytes, 111u);
            } else {
                EXPECT_EQ(records[i]->ibytes, 0u) << names[i];
            }
        }
        const bool wifi = std::strcmp(c.record, "WIFI") == 0;
        const bool cell = std::strcmp(c.record, "edge3G") == 0;
        EXPECT_EQ(reader.wifiInBytes(), wifi ? 111u : 0u);
        EXPECT_EQ(reader.cellInBytes(), cell ? 111u : 0u);
    }
}

TEST(CounterReader, RecordsAreOverwrittenAndOtherKeepsTheLastListed)
{
    Script script;
    script.table = {link("lo", 5, 5), link("eth0", 7, 7), link("docker0", 9, 9)};
    VazInterfaceData reader(script.source(), fixedBoot(0));
    EXPECT_STREQ(reader.other().name, "docker0");
    EXPECT_EQ(reader.other().ibytes, 9u); // never summed
}

TEST(CounterReader, FieldsMapFromTheKernelStatistics)
{
    LinkCounters l = link("en0", 1, 2);
    l.rxPackets = 3;
    l.txPackets = 4;
    l.rxErrors = 5;
    l.txErrors = 6;
    l.collisions = 7;
    l.txDropped = 0x1'0000'0009ULL; // only the low 32 bits fit
    l.mtu = 1500;
    Script script;
    script.table = {l};
    VazInterfaceData reader(script.source(), fixedBoot(0));
    const data_info& w = reader.WIFI();
    EXPECT_EQ(w.ibytes, 1u);
    EXPECT_EQ(w.obytes, 2u);
    EXPECT_EQ(w.ipackets, 3u);
    EXPECT_EQ(w.opackets, 4u);
    EXPECT_EQ(w.ierrors, 5u);
    EXPECT_EQ(w.oerrors, 6u);
    EXPECT_EQ(w.collisions, 7u);
    EXPECT_EQ(w.drops, 9);
    EXPECT_EQ(w.mtu, 1500u);
    EXPECT_EQ(w.timer, 0);
}

TEST(CounterReader, FailedReadKeepsEverything)
{
    for (int code : {int(CounterQueryFailed), int(CounterNoMemory), 42}) {
        SCOPED_TRACE(code);
        Script script;
        script.table = {link("en0", 100, 200), link("pdp_ip0", 300, 400)};
        VazInterfaceData reader(script.source(), fixedBoot(0));
        ASSERT_EQ(reader.update(), 0);
        const QDateTime stamp = reader.updateDate();

        script.table = {link("en0", 999, 999), link("pdp_ip0", 999, 999)};
        script.result = code;
        EXPECT_EQ(reader.update(), code == CounterNoMemory ? -2 : -1);
        EXPECT_EQ(reader.wifiInBytes(), 100u);
        EXPECT_EQ(reader.wifiOutBytes(), 200u);
        EXPECT_EQ(reader.cellInBytes(), 300u);
        EXPECT_EQ(reader.cellOutBytes(), 400u);
        EXPECT_EQ(reader.WIFI().ibytes, 100u);
        EXPECT_EQ(reader.updateDate(), stamp);
    }
}

TEST(CounterReader, AbsentInterfaceKeepsItsLastValuesAndBackwardsCountsAreReported)
{
    Script script;
    script.table = {link("en0", 100, 200), link("pdp_ip0", 300, 400)};
    VazInterfaceData reader(script.source(), fixedBoot(0));
    ASSERT_EQ(reader.update(), 0);

    script.table = {link("en0", 150, 250)}; // cellular gone
    ASSERT_EQ(reader.update(), 0);
    EXPECT_EQ(reader.cellInBytes(), 300u);
    EXPECT_EQ(reader.cellOutBytes(), 400u);
    EXPECT_STREQ(reader.edge3G().name, "pdp_ip0");
    EXPECT_EQ(reader.wifiInBytes(), 150u);

    // It comes back with its counters started again: reported as read.
    script.table = {link("en0", 160, 260), link("pdp_ip0", 10, 20)};
    ASSERT_EQ(reader.update(), 0);
    EXPECT_EQ(reader.cellInBytes(), 10u);
    EXPECT_EQ(reader.cellOutBytes(), 20u);
}

TEST(CounterReader, EmptyTableIsASuccessThatChangesNoRecord)
{
    Script script;
    script.table = {link("en0", 100, 200)};
    VazInterfaceData reader(script.source(), fixedBoot(0));
    script.table.clear();
    EXPECT_EQ(reader.update(), 0);
    EXPECT_EQ(reader.wifiInBytes(), 100u);
}

TEST(CounterReader, ProcessWideSourceIsUsedUnlessOneIsGiven)
{
    Script script;
    script.table = {link("pdp_ip0", 12, 34)};
    setDefaultCounterSourceForTesting(script.source());
    setDefaultBootTimeSourceForTesting(fixedBoot(1'600'000'000));
    VazInterfaceData reader;
    ASSERT_EQ(reader.update(), 0);
    EXPECT_EQ(reader.cellInBytes(), 12u);
    EXPECT_EQ(reader.rebootDate().toSecsSinceEpoch(), 1'600'000'000);
    setDefaultCounterSourceForTesting(nullptr);
    setDefaultBootTimeSourceForTesting({});
}

TEST(CounterReader, BootTimeIsWholeEpochSecondsAndKeptWhenUnreadable)
{
    std::optional<qint64> boot = 1'700'000'042;
    Script script;
    VazInterfaceData reader(script.source(), [&boot] { return boot; });
    EXPECT_EQ(reader.rebootDate(), QDateTime::fromSecsSinceEpoch(1'700'000'042, Qt::UTC));
    EXPECT_EQ(reader.rebootDate().time().msec(), 0);

    boot.reset();
    EXPECT_FALSE(reader.getRebootDate().isValid());
    EXPECT_EQ(reader.rebootDate().toSecsSinceEpoch(), 1'700'000'042);

    VazInterfaceData blind(script.source(), [] { return std::optional<qint64>(); });
    EXPECT_FALSE(blind.rebootDate().isValid());
}

} // namespace
} // namespace quovan
