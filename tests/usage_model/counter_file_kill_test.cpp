// A kill at any moment of the counters' writes leaves a file that plistlib
// reads whole, the old content or the new: this program runs itself again as
// a writer that rewrites a file of 100 counters without pause, and kills it.
#include "platform/foundation/Plist.h"
#include "tests/support/PythonPlist.h"
#include "usage/model/QuovanCounterModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace quovan {
namespace {

const char* kWriterFolder = "QUOVAN_COUNTER_WRITER_DATA";

// The writer, only when started by the test below: says "ready" once the file
// holds its 100 counters, then renames one and writes, until it is killed.
TEST(CounterFileKill, Writer)
{
    if (qEnvironmentVariableIsEmpty(kWriterFolder))
        GTEST_SKIP() << "the writer side of AKillDuringTheWritesLeavesAWholeFile";
    qputenv("XDG_DATA_HOME", qgetenv(kWriterFolder));
    QuovanCounterModel counters;
    counters.updateCellWithInBytes(1000, 100);
    counters.updateWifiWithInBytes(5000, 500);
    while (counters.count() < 100)
        counters.addCounterForInterface(counters.count() % 2 ? InterfaceWifi : InterfaceCellular);
    std::printf("ready\n");
    std::fflush(stdout);
    for (qint64 n = 0;; ++n) {
        counters.setSelected(int(n % 100));
        counters.setName(QStringLiteral("Renamed %1").arg(n));
        counters.saveData();
    }
}

TEST(CounterFileKill, AKillDuringTheWritesLeavesAWholeFile)
{
    if (!readPlistWithPython(QString()).has_value())
        GTEST_SKIP() << "python3 is needed";
    QTemporaryDir data;
    const QString file = data.path() + "/quovan/Documents/Counters.plist";
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> wait(0, 30);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWriterFolder), data.path());
        // The killed writer's own temporary folders stay inside ours.
        env.insert(QStringLiteral("TMPDIR"), data.path());
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CounterFileKill.Writer")});
        ASSERT_TRUE(writer.waitForStarted(10000));
        bool ready = false; // after gtest's own lines
        while (!ready && (writer.canReadLine() || writer.waitForReadyRead(10000)))
            while (!ready && writer.canReadLine())
                ready = writer.readLine().startsWith("ready");
        ASSERT_TRUE(ready) << writer.readAllStandardError().toStdString();
        QThread::msleep(unsigned(wait(random)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(10000));
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

        const std::optional<QJsonValue> read = readPlistWithPython(file);
        ASSERT_TRUE(read && read->isObject()) << (read ? read->toString().toStdString() : std::string());
        const QJsonArray list = read->toObject().value(QStringLiteral("Counters")).toArray();
        EXPECT_EQ(list.size(), 100);
    }
}

} // namespace
} // namespace quovan
