// Wi-Fi name and carrier facts read over D-Bus, against stand-ins of
// NetworkManager and ModemManager on a private bus made by the test.
#include "platform/services/CarrierInfo.h"
#include "platform/services/WifiInfo.h"
#include "tests/support/PrivateDbus.h"
#include "tests/support/ScopedEnv.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QThread>
#include <gtest/gtest.h>

struct FakeSignalQuality {
    uint percent = 0;
    bool recent = false;
};
Q_DECLARE_METATYPE(FakeSignalQuality)

QDBusArgument& operator<<(QDBusArgument& arg, const FakeSignalQuality& q)
{
    arg.beginStructure();
    arg << q.percent << q.recent;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, FakeSignalQuality& q)
{
    arg.beginStructure();
    arg >> q.percent >> q.recent;
    arg.endStructure();
    return arg;
}

class FakeNmRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(QList<QDBusObjectPath> Devices READ devices)
public:
    explicit FakeNmRoot(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QList<QDBusObjectPath> devices() const
    {
        return {QDBusObjectPath("/org/freedesktop/NetworkManager/Devices/1"),
                QDBusObjectPath("/org/freedesktop/NetworkManager/Devices/2")};
    }
};

class FakeNmDevice : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device")
    Q_PROPERTY(uint DeviceType READ deviceType)
public:
    FakeNmDevice(QObject* parent, uint type) : QDBusAbstractAdaptor(parent), type_(type) {}
    uint deviceType() const { return type_; }
    uint type_;
};

class FakeNmWireless : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device.Wireless")
    Q_PROPERTY(QDBusObjectPath ActiveAccessPoint READ activeAccessPoint)
public:
    explicit FakeNmWireless(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QDBusObjectPath activeAccessPoint() const { return QDBusObjectPath("/org/freedesktop/NetworkManager/AccessPoint/7"); }
};

class FakeNmAccessPoint : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.AccessPoint")
    Q_PROPERTY(QByteArray Ssid READ ssid)
public:
    explicit FakeNmAccessPoint(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QByteArray ssid() const { return QByteArray("Caf\xc3\xa9 Guest"); }
};

class FakeModem3gpp : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ModemManager1.Modem.Modem3gpp")
    Q_PROPERTY(QString OperatorName READ operatorName)
    Q_PROPERTY(QString OperatorCode READ operatorCode)
public:
    explicit FakeModem3gpp(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QString operatorName() const { return "Carrier X"; }
    QString operatorCode() const { return "05026"; }
};

class FakeModem : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ModemManager1.Modem")
    Q_PROPERTY(FakeSignalQuality SignalQuality READ signalQuality)
public:
    explicit FakeModem(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    FakeSignalQuality signalQuality() const { return {67, true}; }
};

using namespace quovan;

namespace {

// A private bus standing in for the system bus of this test process. One
// for all the suite's tests: the process keeps its system-bus connection
// once made, so a bus started per test would leave the later ones talking
// to the first, stopped one.
class PrivateBus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus_ = new PrivateDbus;
        if (!bus_->address().isEmpty())
            systemBus_ = new ScopedEnv("DBUS_SYSTEM_BUS_ADDRESS", bus_->address().toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete systemBus_;
        systemBus_ = nullptr;
        delete bus_;
        bus_ = nullptr;
    }
    void SetUp() override
    {
        if (!bus_->installed())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_FALSE(bus_->address().isEmpty()) << "the private bus did not start";
        address = bus_->address();
        serviceThread.start();
    }
    void TearDown() override
    {
        for (QObject* o : objects)
            QMetaObject::invokeMethod(o, [o] { delete o; }, Qt::BlockingQueuedConnection);
        serviceThread.quit();
        serviceThread.wait();
    }

    // An object at path whose adaptors make() adds, served on the service thread.
    void serve(QDBusConnection& connection, const QString& path, const std::function<void(QObject*)>& make)
    {
        auto* object = new QObject;
        make(object);
        object->moveToThread(&serviceThread);
        objects.append(object);
        ASSERT_TRUE(connection.registerObject(path, object, QDBusConnection::ExportAdaptors));
    }

    static inline PrivateDbus* bus_ = nullptr;
    static inline ScopedEnv* systemBus_ = nullptr;
    QString address;
    QThread serviceThread;
    QList<QObject*> objects;
};

} // namespace

TEST_F(PrivateBus, NoServicesMeanNoFacts)
{
    EXPECT_TRUE(WifiInfo::currentSsid().isNull());
    const CarrierFacts facts = CarrierInfo::current();
    EXPECT_TRUE(facts.carrierName.isNull());
    EXPECT_TRUE(facts.mobileCountryCode.isNull());
    EXPECT_FALSE(facts.signalStrength.has_value());
}

TEST_F(PrivateBus, ReadsTheWifiNameAndTheCarrierFacts)
{
    qDBusRegisterMetaType<FakeSignalQuality>();
    QDBusConnection services = QDBusConnection::connectToBus(address, "fake-services");
    ASSERT_TRUE(services.isConnected());
    serve(services, "/org/freedesktop/NetworkManager", [](QObject* o) { new FakeNmRoot(o); });
    serve(services, "/org/freedesktop/NetworkManager/Devices/1", [](QObject* o) { new FakeNmDevice(o, 1); });
    serve(services, "/org/freedesktop/NetworkManager/Devices/2", [](QObject* o) {
        new FakeNmDevice(o, 2);
        new FakeNmWireless(o);
    });
    serve(services, "/org/freedesktop/NetworkManager/AccessPoint/7", [](QObject* o) { new FakeNmAccessPoint(o); });
    serve(services, "/org/freedesktop/ModemManager1/Modem/0", [](QObject* o) {
        new FakeModem3gpp(o);
        new FakeModem(o);
    });
    ASSERT_TRUE(services.registerService("org.freedesktop.NetworkManager"));
    ASSERT_TRUE(services.registerService("org.freedesktop.ModemManager1"));

    EXPECT_EQ(WifiInfo::currentSsid(), QString("Caf\u00e9 Guest")) << "the Ethernet device is passed over";
    const CarrierFacts facts = CarrierInfo::current();
    EXPECT_EQ(facts.carrierName, "Carrier X");
    EXPECT_EQ(facts.mobileCountryCode, "050");
    EXPECT_EQ(facts.mobileNetworkCode, "26");
    EXPECT_EQ(facts.signalStrength, 67);
    QDBusConnection::disconnectFromBus("fake-services");
}

TEST(DesktopFacts, AMissingBusIsNoFacts)
{
    if (!inAFreshProcess({{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quovan-test-bus"}}))
        return;
    EXPECT_TRUE(WifiInfo::currentSsid().isNull());
    EXPECT_TRUE(CarrierInfo::current().carrierName.isNull());
}

#include "desktop_facts_test.moc"
