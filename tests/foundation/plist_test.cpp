#include "platform/foundation/Plist.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <limits>

namespace quovan {
namespace {

QVariant roundTrip(const QVariant& v)
{
    QString error;
    const auto xml = plistToXml(v, &error);
    EXPECT_TRUE(xml) << error.toStdString();
    if (!xml)
        return {};
    const auto back = plistFromXml(*xml, &error);
    EXPECT_TRUE(back) << error.toStdString() << "\n" << xml->toStdString();
    return back.value_or(QVariant());
}

QByteArray wrap(const char* body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + body +
           "</plist>";
}

QVariantMap richValue()
{
    QVariantMap nested{{"empty dict", QVariantMap()}, {"empty list", QVariantList()}};
    return QVariantMap{
        {"yes", true},
        {"no", false},
        {"zero", qint64(0)},
        {"min", std::numeric_limits<qint64>::min()},
        {"max signed", std::numeric_limits<qint64>::max()},
        {"2^63", quint64(1) << 63},
        {"all bits", std::numeric_limits<quint64>::max()},
        {"tenth", 0.1},
        {"big real", 1.5e300},
        {"negative real", -2.25},
        {"inf", std::numeric_limits<double>::infinity()},
        {"markup", QString("<a href=\"x\">&amp; ]]> 'q'</a>")},
        {"line ends", QString("one\r\ntwo\rthree\n\tfour  ")},
        {"unicode", QString::fromUtf8("Grüße \xF0\x9F\x93\xB6 日本")},
        {"", QString()},
        {"date", QDateTime(QDate(2026, 12, 19), QTime(10, 0), QTimeZone::utc())},
        {"bytes", QByteArray("\x00\x01\xFF binary", 10)},
        {"list", QVariantList{qint64(1), QString("two"), QVariantList{QVariantMap{{"k", 3.5}}}}},
        {"nested", nested},
    };
}

// The text as UTF-16 bytes unit by unit (lone surrogates kept), with or
// without a byte-order mark.
QByteArray utf16(const QString& text, bool littleEndian, bool bom)
{
    QByteArray out;
    auto unit = [&](char16_t u) {
        const char lo = char(u & 0xFF), hi = char(u >> 8);
        out += littleEndian ? QByteArray{&lo, 1} + QByteArray{&hi, 1} : QByteArray{&hi, 1} + QByteArray{&lo, 1};
    };
    if (bom)
        unit(0xFEFF);
    for (QChar c : text)
        unit(c.unicode());
    return out;
}

TEST(PlistTest, EveryValueTypeRoundTripsExactly)
{
    const QVariantMap value = richValue();
    const QVariant back = roundTrip(value);
    ASSERT_EQ(back.typeId(), QMetaType::QVariantMap);
    const QVariantMap map = back.toMap();
    EXPECT_EQ(map, value);
    // Integers come back as qint64, or quint64 only above INT64_MAX.
    EXPECT_EQ(map["zero"].typeId(), QMetaType::LongLong);
    EXPECT_EQ(map["max signed"].typeId(), QMetaType::LongLong);
    EXPECT_EQ(map["2^63"].typeId(), QMetaType::ULongLong);
    EXPECT_EQ(map["all bits"].toULongLong(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(map["tenth"].typeId(), QMetaType::Double);
    EXPECT_EQ(map["line ends"].toString(), QString("one\r\ntwo\rthree\n\tfour  "));
    EXPECT_TRUE(std::isnan(roundTrip(std::numeric_limits<double>::quiet_NaN()).toDouble()));
    EXPECT_EQ(roundTrip(int(-5)), QVariant(qint64(-5)));
    EXPECT_EQ(roundTrip(quint64(7)), QVariant(qint64(7)));
}

TEST(PlistTest, CharactersXmlForbidsBecomeReplacementCharacters)
{
    QString text = QString("a") + QChar(0x01) + "b" + QChar(0xFFFE) + "c" + QChar(0xD800) + "d" +
                   QChar(0xDC00) + QChar(0x1F) + "\t";
    const QString expected = QString("a\uFFFDb\uFFFDc\uFFFDd\uFFFD\uFFFD\t");
    const auto xml = plistToXml(QVariantMap{{text, text}});
    ASSERT_TRUE(xml);
    EXPECT_FALSE(xml->contains('\x01'));
    EXPECT_EQ(roundTrip(QVariantMap{{text, text}}), QVariant(QVariantMap{{expected, expected}}));
}

TEST(PlistTest, DatesAreWrittenInUtcToTheSecond)
{
    const QDateTime berlin(QDate(2026, 12, 19), QTime(11, 0, 0, 750), QTimeZone("Europe/Berlin"));
    const auto xml = plistToXml(berlin);
    ASSERT_TRUE(xml);
    EXPECT_TRUE(xml->contains("<date>2026-12-19T10:00:00Z</date>")) << xml->toStdString();
    const QDateTime back = roundTrip(berlin).toDateTime();
    EXPECT_EQ(back, QDateTime(QDate(2026, 12, 19), QTime(10, 0), QTimeZone::utc()));
}

TEST(PlistTest, WriterRefusesWhatAPlistCannotCarry)
{
    QVariant deep = QVariantList{};
    for (int i = 0; i < 600; ++i)
        deep = QVariantList{deep};
    const QVariant refused[] = {QVariant(), QVariant(QPoint(1, 2)), QVariant(QDateTime()),
                                QVariant(QVariantMap{{"inner", QVariantList{QVariant(QSize(1, 1))}}}), deep};
    for (const QVariant& v : refused) {
        QString error;
        EXPECT_FALSE(plistToXml(v, &error)) << v.typeName();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PlistTest, ReadsWhatOtherWritersProduce)
{
    struct Case {
        QByteArray xml;
        QVariant expected;
    } cases[] = {
        {wrap("<integer>+5</integer>"), qint64(5)},
        {wrap("<integer> -7\n</integer>"), qint64(-7)},
        {wrap("<integer>0x1F</integer>"), qint64(31)},
        {wrap("<integer>18446744073709551615</integer>"), std::numeric_limits<quint64>::max()},
        {wrap("<real>1.5E3</real>"), 1500.0},
        {wrap("<real>-infinity</real>"), -std::numeric_limits<double>::infinity()},
        {wrap("<real>7</real>"), 7.0},
        {wrap("<date>2026-12-19T10:00:00Z</date>"), QDateTime(QDate(2026, 12, 19), QTime(10, 0), QTimeZone::utc())},
        {wrap("<date>2026-12Z</date>"), QDateTime(QDate(2026, 12, 1), QTime(0, 0), QTimeZone::utc())},
        {wrap("<data>\n\tAAEC\n\t/w==\n</data>"), QByteArray("\x00\x01\x02\xFF", 4)},
        {wrap("<string><![CDATA[<raw & text>]]> &#x263A;&lt;</string>"), QString::fromUtf8("<raw & text> ☺<")},
        {wrap("<string/>"), QString()},
        {wrap("<!-- note --><dict/>"), QVariantMap()},
        {wrap("<array/>"), QVariantList()},
        {wrap("<dict><key>a</key><true/><key>a</key><false/></dict>"), QVariantMap{{"a", false}}},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><array><true/></array></plist>",
         QVariantList{true}},
        {"\xEF\xBB\xBF<plist><string>bom</string></plist>", QString("bom")},
        {"<dict><key>bare</key><integer>1</integer></dict>", QVariantMap{{"bare", qint64(1)}}},
        {utf16(QStringLiteral("<plist><string>Gr\u00fc\u00dfe \U0001F4F6</string></plist>"), true, true),
         QStringLiteral("Gr\u00fc\u00dfe \U0001F4F6")},
        {utf16(QStringLiteral("<plist><string>be</string></plist>"), false, false), QStringLiteral("be")},
    };
    for (const Case& c : cases) {
        QString error;
        const auto v = plistFromXml(c.xml, &error);
        ASSERT_TRUE(v) << c.xml.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(*v, c.expected) << c.xml.toStdString();
        EXPECT_EQ(v->typeId(), c.expected.typeId()) << c.xml.toStdString();
    }
}

TEST(PlistTest, MalformedInputIsRefusedWithAReason)
{
    const QByteArray cases[] = {
        "",
        "not xml at all",
        wrap("<dict><key>a</key><string>trunc"),
        "<plist><array><true/></dict></plist>",
        wrap("<widget>1</widget>"),
        wrap("<dict><key>a</key></dict>"),
        wrap("<dict><string>no key</string></dict>"),
        wrap("<dict><key>a</key><key>b</key><true/></dict>"),
        wrap("<array><key>a</key></array>"),
        wrap("<array>loose text</array>"),
        wrap("<true>yes</true>"),
        wrap("<string>a<b/></string>"),
        wrap("<integer>18446744073709551616</integer>"),
        wrap("<integer>-9223372036854775809</integer>"),
        wrap("<integer>12abc</integer>"),
        wrap("<integer></integer>"),
        wrap("<real>1,5</real>"),
        wrap("<real>e5</real>"),
        wrap("<date>2026-13-01T00:00:00Z</date>"),
        wrap("<date>2026-12-19 10:00:00</date>"),
        wrap("<data>@@@</data>"),
        wrap("<true/><false/>"),
        wrap(""),
        "<plist><plist><true/></plist></plist>",
        wrap("<string>&undeclared;</string>"),
        wrap("<string>bad \xC3\x28 utf-8</string>"),
        wrap("<string>\xFF\xFE</string>"),
        wrap("<string>\xC0\xAF</string>"),
        wrap("<string>\xED\xA0\x80</string>"),
        wrap("<string>\xE2\x82</string>"),
        wrap("<string>x</string>") + "\xE2\x82",
        // UTF-16 with a lone surrogate, high or low, either byte order, with or without a mark.
        utf16(QStringLiteral("<plist><string>a") + QChar(0xD800) + QStringLiteral("b</string></plist>"), true, true),
        utf16(QStringLiteral("<plist><string>a") + QChar(0xDC00) + QStringLiteral("</string></plist>"), false, true),
        utf16(QStringLiteral("<plist><string>") + QChar(0xD83D) + QStringLiteral("</string></plist>"), true, false),
        utf16(QStringLiteral("<plist><string>x</string></plist>"), true, true).chopped(1),
    };
    for (const QByteArray& xml : cases) {
        QString error;
        EXPECT_FALSE(plistFromXml(xml, &error)) << xml.toStdString();
        EXPECT_FALSE(error.isEmpty()) << xml.toStdString();
    }
}

TEST(PlistTest, EntityExpansionCannotBlowUp)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY a0 \"laugh\">\n";
    for (int i = 1; i < 12; ++i)
        xml += QString("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">\n")
                   .arg(i)
                   .arg(i - 1)
                   .toLatin1();
    xml += "]>\n<plist><string>&a11;</string></plist>";
    QString error;
    EXPECT_FALSE(plistFromXml(xml, &error));
    EXPECT_FALSE(error.isEmpty());
    // An external entity is never fetched.
    EXPECT_FALSE(plistFromXml("<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///no/such/entity.txt\">]>"
                              "<plist><string>&x;</string></plist>"));
}

TEST(PlistTest, HugeNestingIsRefusedWithoutExhaustingTheStack)
{
    const int depth = 200000;
    QByteArray xml = "<plist>";
    xml += QByteArray("<array>").repeated(depth);
    xml += QByteArray("</array>").repeated(depth);
    xml += "</plist>";
    QString error;
    EXPECT_FALSE(plistFromXml(xml, &error));
    EXPECT_TRUE(error.contains("deeper")) << error.toStdString();

    QByteArray fine = "<plist>" + QByteArray("<array>").repeated(500) + QByteArray("</array>").repeated(500) +
                      "</plist>";
    EXPECT_TRUE(plistFromXml(fine));
}

// Damaged copies of a real document: never a crash, and whatever is
// accepted writes out and reads back as the same value.
TEST(PlistTest, MutatedDocumentsParseSafelyAndRoundTrip)
{
    const QByteArray original = *plistToXml(richValue());
    std::mt19937 random(20261219);
    const char alphabet[] = "<>/&;#x0123456789abcdefABCDEF \t\n\"'=![]?-:.+eE\xC3\xA9\x00\xFF";
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray xml = original;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits && !xml.isEmpty(); ++e) {
            const int at = int(random() % uint(xml.size()));
            switch (random() % 4) {
            case 0: xml[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
            case 1: xml.remove(at, 1 + int(random() % 16)); break;
            case 2: xml.insert(at, xml.mid(int(random() % uint(xml.size())), int(random() % 32))); break;
            case 3: xml.truncate(at); break;
            }
        }
        const auto value = plistFromXml(xml);
        if (!value)
            continue;
        ++accepted;
        const auto again = plistToXml(*value);
        ASSERT_TRUE(again) << xml.toStdString();
        const auto back = plistFromXml(*again);
        ASSERT_TRUE(back) << again->toStdString();
        EXPECT_EQ(*plistToXml(*back), *again);
    }
    EXPECT_GT(accepted, 0); // some edits leave a valid document
}

TEST(PlistTest, FileWritesCreateFoldersAndReportFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/file.plist");
    ASSERT_TRUE(writePlistFile(path, QVariantMap{{"k", qint64(1)}}));
    ASSERT_TRUE(writePlistFile(path, QVariantMap{{"k", qint64(2)}}));
    EXPECT_EQ(readPlistFile(path), QVariant(QVariantMap{{"k", qint64(2)}}));
    EXPECT_EQ(QDir(dir.filePath("a/b")).entryList(QDir::Files | QDir::Hidden), QStringList{"file.plist"});

    QString error;
    EXPECT_FALSE(readPlistFile(dir.filePath("missing.plist"), &error));
    EXPECT_FALSE(error.isEmpty());

    // A parent that is a plain file cannot become a folder.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    error.clear();
    EXPECT_FALSE(writePlistFile(dir.filePath("blocker/x.plist"), QVariantMap(), &error));
    EXPECT_FALSE(error.isEmpty());
    // A refused value leaves the existing file alone.
    EXPECT_FALSE(writePlistFile(path, QVariant(QPoint())));
    EXPECT_EQ(readPlistFile(path), QVariant(QVariantMap{{"k", qint64(2)}}));
}

// ---- other readers and writers -------------------------------------------

int runPython(const QString& script, const QStringList& args, QString* output)
{
    QProcess python;
    python.start("python3", QStringList{"-c", script} + args);
    if (!python.waitForStarted(10000))
        return -1;
    python.waitForFinished(30000);
    *output = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    return python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -2;
}

TEST(PlistTest, PythonPlistlibReadsOurFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ours.plist");
    QVariantMap value = richValue();
    value["control"] = QString("bell\x07 here");
    ASSERT_TRUE(writePlistFile(path, value));
    const char* script = R"PY(
import plistlib, sys, datetime, math
with open(sys.argv[1], 'rb') as f:
    d = plistlib.load(f)
assert d['yes'] is True and d['no'] is False, d
assert d['all bits'] == 2**64 - 1 and d['2^63'] == 2**63, d
assert d['min'] == -2**63 and d['max signed'] == 2**63 - 1
assert d['tenth'] == 0.1 and d['big real'] == 1.5e300 and math.isinf(d['inf'])
assert d['markup'] == '<a href="x">&amp; ]]> \'q\'</a>'
assert d['line ends'] == 'one\r\ntwo\rthree\n\tfour  ', repr(d['line ends'])
assert d['unicode'] == 'Grüße \U0001F4F6 日本'
assert d['control'] == 'bell\ufffd here'
assert d[''] == ''
assert d['date'] == datetime.datetime(2026, 12, 19, 10, 0, 0), d['date']
assert d['bytes'] == b'\x00\x01\xff binary'
assert d['list'] == [1, 'two', [{'k': 3.5}]]
assert d['nested'] == {'empty dict': {}, 'empty list': []}
print('ok')
)PY";
    QString out;
    const int rc = runPython(script, {path}, &out);
    if (rc == -1)
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(rc, 0) << out.toStdString();
}

TEST(PlistTest, ReadsFilesPythonPlistlibWrote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("theirs.plist");
    const char* script = R"PY(
import plistlib, sys, datetime
d = {'Version': 1.0, 'Date': datetime.datetime(2026, 12, 19, 10, 0, 0),
     'Counters': [{'name': 'Trip & <Roam>', 'bytes': 2**64 - 1, 'neg': -3, 'on': True}],
     'blob': bytes(range(256)) * 2, 'empty': {}, 'text': 'Grüße \U0001F4F6'}
with open(sys.argv[1], 'wb') as f:
    plistlib.dump(d, f)
)PY";
    QString out;
    const int rc = runPython(script, {path}, &out);
    if (rc == -1)
        GTEST_SKIP() << "python3 is not available";
    ASSERT_EQ(rc, 0) << out.toStdString();
    QString error;
    const auto v = readPlistFile(path, &error);
    ASSERT_TRUE(v) << error.toStdString();
    const QVariantMap d = v->toMap();
    EXPECT_EQ(d["Version"], QVariant(1.0));
    EXPECT_EQ(d["Date"].toDateTime(), QDateTime(QDate(2026, 12, 19), QTime(10, 0), QTimeZone::utc()));
    const QVariantMap counter = d["Counters"].toList().value(0).toMap();
    EXPECT_EQ(counter["name"], QVariant(QString("Trip & <Roam>")));
    EXPECT_EQ(counter["bytes"], QVariant(std::numeric_limits<quint64>::max()));
    EXPECT_EQ(counter["neg"], QVariant(qint64(-3)));
    EXPECT_EQ(counter["on"], QVariant(true));
    QByteArray blob;
    for (int i = 0; i < 512; ++i)
        blob += char(i % 256);
    EXPECT_EQ(d["blob"].toByteArray(), blob);
    EXPECT_EQ(d["empty"], QVariant(QVariantMap()));
    EXPECT_EQ(d["text"].toString(), QString::fromUtf8("Grüße \xF0\x9F\x93\xB6"));
}

} // namespace
} // namespace quovan
