// The boot time: read from /proc/stat, held steady per boot id across clock steps.
#include "platform/kernel/BootTime.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quovan {
namespace {

TEST(BootTime, ProcStatParsing)
{
    struct Case {
        const char* text;
        std::optional<qint64> expected;
    } cases[] = {
        {"cpu  1 2 3\nintr 5\nbtime 1700000000\nprocesses 9\n", 1700000000},
        {"btime 42", 42},
        {"btime  1700000001 \n", 1700000001},
        {"cpu 1\n", std::nullopt},
        {"btime\n", std::nullopt},
        {"btime abc\n", std::nullopt},
        {"btime -5\n", std::nullopt},
        {"xbtime 5\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseProcStatBootTime(c.text), c.expected);
    }
}

class BootTimeFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        files.procStat = dir.filePath("stat");
        files.bootId = dir.filePath("boot_id");
        files.state = dir.filePath("state/boot-time");
    }
    void write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void boot(const char* id, qint64 btime)
    {
        write(files.bootId, QByteArray(id) + "\n");
        write(files.procStat, "cpu 1 2\nbtime " + QByteArray::number(btime) + "\n");
    }
    QTemporaryDir dir;
    BootTimeFiles files;
};

TEST_F(BootTimeFilesTest, ClockStepsWithinOneBootKeepTheFirstBootTime)
{
    boot("aaaa-1", 1'700'000'000);
    EXPECT_EQ(readBootTime(files), 1'700'000'000);
    boot("aaaa-1", 1'699'996'400); // clock stepped back an hour
    EXPECT_EQ(readBootTime(files), 1'700'000'000);
    boot("aaaa-1", 1'700'086'400); // and forward a day
    EXPECT_EQ(readBootTime(files), 1'700'000'000);
}

TEST_F(BootTimeFilesTest, NewBootIdGivesTheNewBootTime)
{
    boot("aaaa-1", 1'700'000'000);
    EXPECT_EQ(readBootTime(files), 1'700'000'000);
    boot("bbbb-2", 1'700'000'500);
    EXPECT_EQ(readBootTime(files), 1'700'000'500);
    boot("bbbb-2", 1'700'009'999);
    EXPECT_EQ(readBootTime(files), 1'700'000'500);
}

TEST_F(BootTimeFilesTest, FutureBootTimeIsReportedAsRead)
{
    const qint64 future = QDateTime::currentSecsSinceEpoch() + 86'400 * 365;
    boot("cccc-3", future);
    EXPECT_EQ(readBootTime(files), future);
}

TEST_F(BootTimeFilesTest, WithoutBootIdTheValueReadIsReported)
{
    write(files.procStat, "btime 1700000000\n");
    EXPECT_EQ(readBootTime(files), 1'700'000'000);
    write(files.procStat, "btime 1700000100\n");
    EXPECT_EQ(readBootTime(files), 1'700'000'100);
}

TEST_F(BootTimeFilesTest, UnreadableProcStatGivesNothing)
{
    write(files.bootId, "aaaa-1\n");
    EXPECT_EQ(readBootTime(files), std::nullopt);
    write(files.procStat, "cpu 1\n");
    EXPECT_EQ(readBootTime(files), std::nullopt);
}

TEST_F(BootTimeFilesTest, DamagedStateFileIsReplaced)
{
    boot("aaaa-1", 1'700'000'000);
    QDir().mkpath(dir.filePath("state"));
    write(files.state, "aaaa-1\nnot a number\n");
    EXPECT_EQ(readBootTime(files), 1'700'000'000);
    boot("aaaa-1", 1'700'000'777);
    EXPECT_EQ(readBootTime(files), 1'700'000'000);
}

TEST(BootTime, RealSystemAnswersAPastMoment)
{
    const std::optional<qint64> boot = readBootTime();
    ASSERT_TRUE(boot.has_value());
    EXPECT_GT(*boot, 1'000'000'000);
    EXPECT_LE(*boot, QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(readBootTime(), boot);
}

} // namespace
} // namespace quovan
