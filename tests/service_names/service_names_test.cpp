// Display names of service types from the shipped and the user's dictionary,
// the user's file on disk, and the list helpers.
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "toolkit/net/VazNetServiceBrowser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace quovan {
namespace {

// Checks how a service type such as "_ipp._tcp." gets its display name: first from the user's
// plist in the documents folder, then from the shipped dictionary, and null if neither has it. The
// browser writes the name into the service it is given, and addLocal changes the user's plist on
// disk. The fixture deletes that file around each test, since a leftover would change the next
// test's names. Python's plistlib serves as a second reader of the file, so that a mistake shared
// by the program's own reader and writer would still show. The last tests cover list removal and
// sorting, which need no file.
QString userFile()
{
    return QDir(documentsDirectory()).filePath("VazNetServiceDictLocal.plist");
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    // An ASSERT failure leaves this function but not the calling test. The file is closed when f
    // goes out of scope, so the bytes are on disk before the caller builds a browser.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readRaw(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The user's file as Python's plistlib reads it, printed as sorted key=value lines.
QString pythonReads()
{
    const QString python = QStandardPaths::findExecutable("python3");
    // A null string tells the caller that there is no python3, and the comparison is skipped.
    if (python.isEmpty())
        return QString();
    QProcess p;
    p.start(python, {"-c",
                     "import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\n"
                     "print(';'.join('%s=%r' % (k, d[k]) for k in sorted(d)))",
                     userFile()});
    p.waitForFinished(20000);
    // Standard error is added to the output, so a file that plistlib cannot load fails the
    // comparison with Python's own message in it. Values are printed with %r, which keeps types
    // apart: text has quotes, the number 7 has none.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

VazNetService typed(const QString& type, const QString& name = "x")
{
    // NetService takes domain, type, name in that order, while this helper takes the type first.
    return VazNetService(NetService("local.", type, name));
}

class ServiceNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(userFile());
        // The browser keeps an unreadable user file under this name, so it has to go as well.
        QFile::remove(userFile() + ".bad");
    }
    void TearDown() override { SetUp(); }

    QString typeNameOf(VazNetServiceBrowser& browser, const QString& type)
    {
        // A new service for each lookup, so a null result cannot hide behind a name from an
        // earlier one.
        VazNetService service = typed(type);
        browser.resolveServiceType(service);
        return service.typeName();
    }
};

TEST_F(ServiceNames, ShippedNamesByTypeAndByName)
{
    VazNetServiceBrowser browser;
    EXPECT_EQ(typeNameOf(browser, "_ipp._tcp."), "Internet Printing (IPP)");
    EXPECT_EQ(typeNameOf(browser, "_ssh._tcp."), "Secure Shell (SSH)");
    // An unknown type leaves the name null, not merely empty.
    EXPECT_TRUE(typeNameOf(browser, "_nosuch._tcp.").isNull());
    EXPECT_EQ(typeNameOf(browser, "_http"), "Web Server (HTTP)") << "a type without a dot is its own key";

    // A browse for types names its entries by the key itself.
    VazNetService entry = typed("_tcp.local.", "_ipp");
    browser.resolveServiceName(entry);
    EXPECT_EQ(entry.typeName(), "Internet Printing (IPP)");
    EXPECT_FALSE(browser.localServiceDict()) << "no user file: no user dictionary";
}

TEST_F(ServiceNames, UserNamesWinAndRemovingOneShowsTheShippedNameAgain)
{
    {
        // This browser ends with the block, so the next one can know the name only from the file.
        VazNetServiceBrowser browser;
        ASSERT_TRUE(browser.addLocal("Office printer", "_ipp._tcp."));
        EXPECT_EQ(typeNameOf(browser, "_ipp._tcp."), "Office printer");
        VazNetService entry = typed("_tcp.local.", "_ipp");
        browser.resolveServiceName(entry);
        EXPECT_EQ(entry.typeName(), "Office printer");
    }
    // A new installation's first name made the file with one entry.
    if (const QString read = pythonReads(); !read.isNull()) {
        // The key in the file is the type up to its first dot: "_ipp._tcp." is stored as "_ipp".
        EXPECT_EQ(read, "_ipp='Office printer'");
    }

    VazNetServiceBrowser next; // reads what the first one wrote
    EXPECT_EQ(typeNameOf(next, "_ipp._tcp."), "Office printer");
    ASSERT_TRUE(next.addLocal("Kitchen", "_mything._udp."));
    ASSERT_TRUE(next.addLocal("", "_ipp._tcp."));
    EXPECT_EQ(typeNameOf(next, "_ipp._tcp."), "Internet Printing (IPP)");
    EXPECT_EQ(typeNameOf(next, "_mything._udp."), "Kitchen");
    ASSERT_TRUE(next.addLocal(QString(), "_mything._udp.")) << "a null name removes too";
    EXPECT_TRUE(typeNameOf(next, "_mything._udp.").isNull());
    if (const QString read = pythonReads(); !read.isNull()) {
        // An empty line from Python means that the file still exists and holds an empty
        // dictionary; a deleted file would give an error text here.
        EXPECT_EQ(read, "");
    }

    EXPECT_TRUE(next.addLocal("ignored", QString())) << "a null type does nothing";
    // Looks up the name given above as if it were a type, to show that it was not stored as a key.
    EXPECT_TRUE(typeNameOf(next, "ignored").isNull());
}

TEST_F(ServiceNames, ValuesThatAreNotTextReadAsAbsentAndStayInTheFile)
{
    ASSERT_TRUE(writePlistFile(userFile(), QVariantMap{{"_ipp", qint64(7)},
                                                       {"_ssh", QVariantList{"a"}},
                                                       {"_http", "My web"}}));
    VazNetServiceBrowser browser;
    EXPECT_EQ(typeNameOf(browser, "_ipp._tcp."), "Internet Printing (IPP)");
    EXPECT_EQ(typeNameOf(browser, "_ssh._tcp."), "Secure Shell (SSH)");
    EXPECT_EQ(typeNameOf(browser, "_http._tcp."), "My web");
    // Adding one name writes the whole dictionary again, so the number and the list that lookups
    // pass over must come through with their types unchanged.
    ASSERT_TRUE(browser.addLocal("Share", "_smb._tcp."));
    if (const QString read = pythonReads(); !read.isNull()) {
        EXPECT_EQ(read, "_http='My web';_ipp=7;_smb='Share';_ssh=['a']");
    }
}

TEST_F(ServiceNames, UnreadableUserFilesAreKeptAsideNotOverwritten)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"corrupt", "<?xml version=\"1.0\"?><plist><dict><key>_ipp</key>"},
        {"an array at the root",
         *plistToXml(QVariantList{"_ipp", "Mine"})},
    };
    for (const auto& c : cases) {
        // The fixture runs SetUp once per test, not per case, so the loop calls it to clear the
        // first case's file and its .bad copy.
        SetUp();
        writeRaw(userFile(), c.bytes);
        VazNetServiceBrowser browser;
        EXPECT_EQ(typeNameOf(browser, "_ipp._tcp."), "Internet Printing (IPP)") << c.what;
        EXPECT_FALSE(browser.localServiceDict()) << c.what;
        ASSERT_TRUE(browser.addLocal("Mine", "_ipp._tcp.")) << c.what;
        EXPECT_EQ(readRaw(userFile() + ".bad"), c.bytes) << c.what << ": the old file is kept";
        // The new file starts from nothing: the one entry just added, with nothing carried over
        // from the unreadable one.
        const auto written = readPlistFile(userFile());
        ASSERT_TRUE(written) << c.what;
        EXPECT_EQ(written->toMap(), (QVariantMap{{"_ipp", "Mine"}})) << c.what;
    }
}

TEST(ServiceList, SameServiceNeedsNameTypeAndDomain)
{
    const NetService printer("local.", "_ipp._tcp.", "Printer");
    const VazNetService entry(printer);
    EXPECT_TRUE(entry.isSameService(printer));
    EXPECT_TRUE(entry.typeName().isNull());
    // Each of these three differs from the printer in one field: name, type, domain.
    EXPECT_FALSE(entry.isSameService(NetService("local.", "_ipp._tcp.", "Other")));
    EXPECT_FALSE(entry.isSameService(NetService("local.", "_ipps._tcp.", "Printer")));
    EXPECT_FALSE(entry.isSameService(NetService("example.", "_ipp._tcp.", "Printer")));

    std::vector<VazNetService> list;
    EXPECT_FALSE(VazNetServiceBrowser::removeService(printer, list)) << "empty list";
    // The same entry is in the list twice, so removing it once must turn Other, Printer, Printer
    // into Other, Printer.
    list = {VazNetService(NetService("local.", "_ipp._tcp.", "Other")), entry, entry};
    EXPECT_TRUE(VazNetServiceBrowser::removeService(printer, list));
    ASSERT_EQ(list.size(), 2u) << "only the first match goes";
    EXPECT_EQ(list[0].name(), "Other");
    EXPECT_EQ(list[1].name(), "Printer");
    EXPECT_FALSE(VazNetServiceBrowser::removeService(NetService("local.", "_ipp._tcp.", "Gone"), list));
}

TEST(ServiceList, SortsByNameIgnoringCase)
{
    std::vector<VazNetService> list;
    for (const char* name : {"b", "A", "c"})
        list.push_back(VazNetService(NetService("local.", "_ipp._tcp.", name)));
    VazNetServiceBrowser::sortByName(list);
    EXPECT_EQ(list[0].name(), "A");
    EXPECT_EQ(list[1].name(), "b");
    EXPECT_EQ(list[2].name(), "c");
}

} // namespace
} // namespace quovan
