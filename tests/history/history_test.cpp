#include "platform/foundation/Plist.h"
#include "speedtest/engine/SpeedTestResult.h"
#include "speedtest/engine/TarvikHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quovan;

namespace {

using R = SpeedTestResult;

QDateTime at(qint64 seconds, int ms = 0)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + ms, Qt::UTC);
}

QVariantMap record(qint64 seconds, double ping, const QString& name = "Home", int ifa = 2)
{
    return {{R::kTestName, name}, {R::kTestDate, at(seconds)}, {R::kInterface, ifa}, {R::kPing, ping},
            {R::kDownloadRate, 1.25e6}, {R::kUploadRate, 2.5e5}, {R::kHops, 7}};
}

QByteArray fileBytes()
{
    QFile f(TarvikHistory::filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Reads the history file with Python's plistlib; empty when Python is missing.
QString pythonReads(const QString& expression)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        return QString();
    QProcess p;
    p.start(python, {"-c", "import plistlib,sys,datetime\nd=plistlib.load(open(sys.argv[1],'rb'))\nprint(" + expression + ")",
                     TarvikHistory::filePath()});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(TarvikHistory::filePath());
        QFile::remove(TarvikHistory::filePath() + ".bad");
    }
};

} // namespace

TEST_F(HistoryTest, KeepsTheNewestFiftyNewestFirstAcrossInstances)
{
    EXPECT_FALSE(TarvikHistory().history().has_value()) << "no file: no list";
    for (int i = 1; i <= 51; ++i)
        EXPECT_EQ(TarvikHistory().addItem(record(1700000000 + i, i)), std::min(i, 50));

    const TarvikHistory later;
    ASSERT_TRUE(later.history().has_value());
    ASSERT_EQ(later.history()->size(), 50);
    EXPECT_EQ(later.history()->first().toMap().value(R::kPing).toDouble(), 51);
    EXPECT_EQ(later.history()->last().toMap().value(R::kPing).toDouble(), 2) << "the oldest went";
    EXPECT_EQ(later.history()->first().toMap().value(R::kTestDate).toDateTime(), at(1700000051));
    EXPECT_EQ(later.history()->first().toMap().value(R::kHops).typeId(), QMetaType::LongLong);

    // plistlib gives a date without a zone, in UTC: it is not local time.
    const QString python = pythonReads("len(d), d[0]['ping'], d[-1]['ping'], int(d[0]['test_date'].replace(tzinfo=datetime.timezone.utc).timestamp())");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed; plistlib cross-check skipped";
    EXPECT_EQ(python, "50 51.0 2.0 1700000051");
}

TEST_F(HistoryTest, OutsideTextWithCharactersXmlForbidsStillReadsBack)
{
    const QString nasty = QString("Caf\u00e9 <&> ]]>") + QChar(0x01) + QChar(0x0B) + QChar(0xFFFE) + QChar(0xD800) + "!";
    QVariantMap r = record(1700000000, 10, nasty);
    r.insert(R::kSsid, nasty);
    r.insert(R::kTrace, QVariantList{QVariantMap{{"Hop", 1}, {"Name", QString(QChar(0x1F)) + "gw"}}});
    TarvikHistory().addItem(r);

    const TarvikHistory back;
    ASSERT_TRUE(back.history().has_value()) << "the file must stay a readable plist";
    const QString name = back.history()->first().toMap().value(R::kTestName).toString();
    EXPECT_TRUE(name.startsWith(QString("Caf\u00e9 <&> ]]>")));
    EXPECT_TRUE(name.endsWith("!"));
    for (QChar c : name)
        EXPECT_TRUE(c == '\t' || c.unicode() >= 0x20) << "control character survived: " << int(c.unicode());

    const QString python = pythonReads("d[0]['ssid'].startswith('Caf\\u00e9 <&> ]]>'), d[0]['trace'][0]['Name'][-2:]");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed; plistlib cross-check skipped";
    EXPECT_EQ(python, "True gw");
}

TEST_F(HistoryTest, CorruptFileIsKeptAsideAndReplacedAtTheNextResult)
{
    for (const QByteArray& bad : {QByteArray("<?xml version=\"1.0\"?><plist><array><dict><key>x"),
                                  QByteArray("\x00\x01garbage", 9),
                                  QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>")}) {
        SetUp();
        writeFileBytes(TarvikHistory::filePath(), bad);
        TarvikHistory h;
        EXPECT_FALSE(h.history().has_value());
        EXPECT_FALSE(h.getStats(2, std::nullopt).has_value());
        EXPECT_FALSE(h.deleteItem(record(1700000000, 1)));
        EXPECT_EQ(fileBytes(), bad) << "nothing is written before a new result";

        EXPECT_EQ(h.addItem(record(1700000001, 5)), 1);
        ASSERT_TRUE(TarvikHistory().history().has_value());
        EXPECT_EQ(TarvikHistory().history()->size(), 1);
        QFile kept(TarvikHistory::filePath() + ".bad");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bad);
    }
}

TEST_F(HistoryTest, DeletionMatchesWholeSecondsAndRemovesOnlyTheNewest)
{
    TarvikHistory().addItem(record(1700000000, 1));
    TarvikHistory().addItem(record(1700000100, 2));
    TarvikHistory().addItem(record(1700000100, 3)); // same second as the one before
    TarvikHistory().addItem(record(1700000200, 4));

    QVariantMap shown = record(1700000100, 0);
    shown.insert(R::kTestDate, at(1700000100, 730)); // the in-memory record still has its milliseconds
    EXPECT_TRUE(TarvikHistory().deleteItem(shown));
    QList<double> pings;
    const TarvikHistory kept; // the list lives in it: it must outlive the loop
    for (const QVariant& v : *kept.history())
        pings.append(v.toMap().value(R::kPing).toDouble());
    EXPECT_EQ(pings, (QList<double>{4, 2, 1}));

    const QByteArray before = fileBytes();
    QVariantMap undated = record(1700000000, 1);
    undated.remove(R::kTestDate);
    EXPECT_FALSE(TarvikHistory().deleteItem(undated));
    undated.insert(R::kTestDate, QString("2023-11-14 22:13:20"));
    EXPECT_FALSE(TarvikHistory().deleteItem(undated)) << "a date given as text is no date";
    EXPECT_FALSE(TarvikHistory().deleteItem(record(1600000000, 1)));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(HistoryTest, SortsByNameUpAndByNumbersDown)
{
    TarvikHistory().addItem(record(1, 20, "beta"));
    TarvikHistory().addItem(record(2, 50, "Alpha"));
    TarvikHistory().addItem(record(3, 10, "alpha"));
    QVariantMap noPing = record(4, 0, "Zulu");
    noPing.remove(R::kPing);
    TarvikHistory().addItem(noPing);

    auto names = [](const QVariantList& list, const QString& key) {
        QStringList out;
        for (const QVariant& v : list)
            out.append(v.toMap().value(key).toString());
        return out;
    };
    const TarvikHistory h;
    EXPECT_EQ(names(*h.getItemsSorted(R::kTestName), R::kTestName), (QStringList{"Alpha", "Zulu", "alpha", "beta"}));
    EXPECT_EQ(names(*h.getItemsSorted(R::kPing), R::kTestName), (QStringList{"Alpha", "beta", "alpha", "Zulu"}));
    EXPECT_EQ(names(*h.getItemsSorted(QString()), R::kTestName), (QStringList{"Zulu", "alpha", "Alpha", "beta"}));
}

TEST_F(HistoryTest, StatisticsPerInterfaceAndNetwork)
{
    // Newest first: A(20), A(30), B(60) on Wi-Fi, then a cellular record.
    TarvikHistory().addItem(record(1, 40, "Carrier", 3));
    TarvikHistory().addItem(record(2, 60, "B"));
    TarvikHistory().addItem(record(3, 30, "A"));
    TarvikHistory().addItem(record(4, 20, "A"));
    const TarvikHistory h;

    const auto all = h.getStats(2, std::nullopt);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->value("networks").toList(), (QVariantList{"A", "B"}));
    EXPECT_EQ(all->value("selected_net").toInt(), -1);
    EXPECT_EQ(all->value("total_tests").toInt(), 3);
    EXPECT_FLOAT_EQ(all->value("avg_ping").toFloat(), 110.0f / 3);
    EXPECT_FLOAT_EQ(all->value("low_ping").toFloat(), 20);
    EXPECT_FLOAT_EQ(all->value("high_ping").toFloat(), 60);

    const auto onlyB = h.getStats(2, QString("B"));
    ASSERT_TRUE(onlyB.has_value());
    EXPECT_EQ(onlyB->value("total_tests").toInt(), 1);
    EXPECT_EQ(onlyB->value("selected_net").toInt(), 1);
    for (const char* k : {"avg_ping", "low_ping", "high_ping"})
        EXPECT_FLOAT_EQ(onlyB->value(k).toFloat(), 60) << k;
    EXPECT_FLOAT_EQ(onlyB->value("avg_trace").toFloat(), 7);

    const auto cell = h.getStats(3, std::nullopt);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->value("selected_net").toInt(), 0) << "one network only";
    EXPECT_EQ(cell->value("interface").toInt(), 3);
    EXPECT_EQ(cell->value("stats_type").toInt(), 0);

    EXPECT_FALSE(h.getStats(2, QString("a")).has_value()) << "names compare with case";
    EXPECT_FALSE(h.getStats(0, std::nullopt).has_value());
}

TEST_F(HistoryTest, StatisticsMeansCountOnlyRecordsCarryingTheValue)
{
    QVariantMap zeroPing = record(1, 0);
    QVariantMap noHops = record(2, 40);
    noHops.remove(R::kHops);
    QVariantMap badTypes = record(3, 50);
    badTypes.insert(R::kHops, QString("12"));        // text is no number
    badTypes.insert(R::kTestName, 17);                // counts as absent
    QVariantMap textIfa = record(4, 99);
    textIfa.insert(R::kInterface, QString("2"));      // not an interface number: skipped
    for (const auto& r : {noHops, badTypes, textIfa, zeroPing}) // zeroPing newest
        TarvikHistory().addItem(r);

    const auto s = TarvikHistory().getStats(2, std::nullopt);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->value("total_tests").toInt(), 3);
    EXPECT_EQ(s->value("networks").toList(), (QVariantList{"Home", TarvikHistory::kUnknownNetwork}));
    EXPECT_FLOAT_EQ(s->value("low_ping").toFloat(), 40) << "a low of 0 is replaced by the next value";
    EXPECT_FLOAT_EQ(s->value("avg_ping").toFloat(), 30);
    EXPECT_FLOAT_EQ(s->value("avg_trace").toFloat(), 7) << "only one record carries hops";
    EXPECT_FLOAT_EQ(s->value("low_trace").toFloat(), 7);
}
