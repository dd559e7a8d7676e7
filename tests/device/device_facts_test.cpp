// Device facts: identifier by system version, battery text, boot time texts,
// and a snapshot of real interfaces inside a namespace.
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kernel/BootTime.h"
#include "platform/kernel/InterfaceRoles.h"
#include "tests/support/Netns.h"
#include "tests/support/TestEnv.h"
#include "tests/support/SysfsTree.h"
#include "toolkit/net/VazDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quovan {
namespace {

class DeviceFacts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sources = DeviceFactSources::system();
        sources.powerSupplyDir = dir.filePath("power_supply");
        QDir().mkpath(sources.powerSupplyDir);
        install();
    }
    void TearDown() override
    {
        VazDevice::setFactSourcesForTesting(nullptr);
        setDefaultBootTimeSourceForTesting({});
        Clock::setNowForTesting({});
    }
    void install() { VazDevice::setFactSourcesForTesting(&sources); }
    void supply(const QString& name, const QMap<QString, QByteArray>& files)
    {
        const QString base = sources.powerSupplyDir + "/" + name;
        QDir().mkpath(base);
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile f(base + "/" + it.key());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(it.value() + "\n");
        }
    }
    QTemporaryDir dir;
    DeviceFactSources sources;
};

TEST_F(DeviceFacts, IdentifierOnlyFromVersionSixOnAndStable)
{
    struct Case {
        const char* version;
        bool identified;
    } cases[] = {{"5.1", false}, {"5.1.1", false}, {"6.0", true}, {"10.2", true}, {"12", true}};
    QString first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QString version = QString::fromLatin1(c.version);
        sources.systemVersion = [version] { return version; };
        install();
        VazDevice device;
        const QString id = device.uniqueIdentifier();
        EXPECT_EQ(!id.isNull(), c.identified);
        if (c.identified) {
            if (first.isEmpty())
                first = id;
            EXPECT_EQ(id, first); // made once per installation
        }
    }
    EXPECT_EQ(QUuid::fromString(first).isNull(), false);
    UserDefaults::resetStandardForTesting(); // read back from the file
    VazDevice device;
    EXPECT_EQ(device.uniqueIdentifier(), first);
}

TEST_F(DeviceFacts, BatteryText)
{
    VazDevice device;
    EXPECT_EQ(device.batteryLevel(), "Level Disabled");
    supply("AC", {{"type", "Mains"}, {"online", "1"}});
    EXPECT_EQ(device.batteryLevel(), "Level Disabled");

    struct Case {
        const char* status;
        const char* capacity;
        const char* text;
    } cases[] = {{"Discharging", "85", "85% - Unplugged"}, {"Charging", "5", " 5% - Charging"},
                 {"Full", "100", "100% - Full"},        {"Not charging", "60", "60% - "},
                 {"Unknown", "0", " 0% - "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        supply("BAT0", {{"type", "Battery"}, {"status", c.status}, {"capacity", c.capacity}});
        EXPECT_EQ(device.batteryLevel(), QString::fromLatin1(c.text));
    }
}

TEST_F(DeviceFacts, BootTimeTexts)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    Clock::setFixedNowForTesting(now);
    const qint64 boot = 1'700'000'000 - (3 * 86400 + 4 * 3600 + 5 * 60 + 6);
    setDefaultBootTimeSourceForTesting([boot] { return std::optional<qint64>(boot); });
    VazDevice device;
    EXPECT_EQ(device.rebootElapsedTime(), "3 days (4 hr 5 min 6 sec)");
    EXPECT_FALSE(device.rebootDate().isEmpty());

    // Days are calendar days: across the spring change one of them is 23 hours.
    const QTimeZone berlin("Europe/Berlin");
    if (berlin.isValid()) {
        Calendar::setTimeZoneForTesting(berlin);
        Clock::setFixedNowForTesting(QDateTime(QDate(2024, 3, 31), QTime(12, 0), berlin));
        const qint64 before = QDateTime(QDate(2024, 3, 28), QTime(8, 0), berlin).toSecsSinceEpoch();
        setDefaultBootTimeSourceForTesting([before] { return std::optional<qint64>(before); });
        VazDevice spring;
        EXPECT_EQ(spring.rebootElapsedTime(), "3 days (4 hr 0 min 0 sec)");
        Calendar::setTimeZoneForTesting(QTimeZone());
    }

    setDefaultBootTimeSourceForTesting([] { return std::optional<qint64>(); });
    VazDevice blind;
    EXPECT_FALSE(blind.findRebootDate().isValid());
    EXPECT_TRUE(blind.rebootDate().isEmpty());
    EXPECT_TRUE(blind.rebootElapsedTime().isEmpty());
}

TEST_F(DeviceFacts, RealInterfacesInANamespace)
{
    QUOVAN_REQUIRE_ROOT();
    NetNamespace ns;
    ASSERT_TRUE(ns.ok());
    // A wired "enp9s0" that the interface tree calls physical comes first; the veth named "en0" still wins.
    SysfsTree sysfs;
    sysfs.add("enp9s0", "ether");
    InterfaceKinds::setSysfsNetRootForTesting(sysfs.path());
    struct RealRoot {
        ~RealRoot() { InterfaceKinds::setSysfsNetRootForTesting(QString()); }
    } restore;
    ASSERT_TRUE(ns.exec("sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1 && "
                        "ip link add enp9s0 type veth peer name peer1 && ip link set peer1 up && "
                        "ip addr add 10.89.0.1/24 dev enp9s0 && ip link set enp9s0 up && "
                        "ip link add en0 address 02:00:00:00:01:01 type veth peer name peer0 && "
                        "ip link set peer0 up && ip addr add 10.88.0.1/24 dev en0 && ip link set en0 up && "
                        "ip neigh replace 10.88.0.2 lladdr 02:00:00:00:01:02 dev en0 nud permanent"));
    EnterNetNamespace inside(ns);
    ASSERT_TRUE(inside.ok());
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9);
        ::inet_pton(AF_INET, "10.88.0.2", &to.sin_addr);
        char payload[1000] = {};
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(::sendto(fd, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 1000);
        ::close(fd);
    }
    VazDevice device;
    EXPECT_TRUE(device.isCellOrWifi());
    EXPECT_TRUE(device.isWifi());
    device.getInterface(0);
    EXPECT_EQ(device.ifName(), "WiFi (en0)");
    EXPECT_EQ(device.ip4AddrStr(), "10.88.0.1");
    EXPECT_EQ(device.ip4MaskStr(), "255.255.255.0");
    EXPECT_EQ(device.wifiMAC(), "2:0:0:0:1:1");
    EXPECT_GE(device.wifiBytesSent(), 10u * 1042u);
    EXPECT_LE(device.wifiBytesSent(), 10u * 1042u + 2048u);
    device.getInterface(2);
    EXPECT_EQ(device.ifName(), "Loopback (lo0)");
}

} // namespace
} // namespace quovan
