// The interface slots of a device snapshot, from crafted address lists.
#include "platform/kernel/BootTime.h"
#include "platform/kernel/InterfaceRoles.h"
#include "platform/kernel/LinkCounters.h"
#include "tests/support/SysfsTree.h"
#include "toolkit/net/VazDevice.h"

#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>

namespace quovan {
namespace {

// An address list the way getifaddrs lays one out, in the order entries are added.
class AddressList {
public:
    AddressList& v4(const char* name, const char* address, const char* mask = "255.255.255.0", unsigned flags = IFF_UP)
    {
        sockaddr_in* a = storage<sockaddr_in>();
        a->sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &a->sin_addr);
        sockaddr_in* m = nullptr;
        if (mask) {
            m = storage<sockaddr_in>();
            m->sin_family = AF_INET;
            ::inet_pton(AF_INET, mask, &m->sin_addr);
        }
        add(name, reinterpret_cast<sockaddr*>(a), reinterpret_cast<sockaddr*>(m), flags);
        return *this;
    }
    AddressList& v6(const char* name, const char* address)
    {
        sockaddr_in6* a = storage<sockaddr_in6>();
        a->sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address, &a->sin6_addr);
        add(name, reinterpret_cast<sockaddr*>(a), nullptr, IFF_UP);
        return *this;
    }
    AddressList& link(const char* name, unsigned short hatype, std::initializer_list<unsigned char> mac)
    {
        sockaddr_ll* l = storage<sockaddr_ll>();
        l->sll_family = AF_PACKET;
        l->sll_hatype = hatype;
        l->sll_halen = static_cast<unsigned char>(mac.size());
        std::copy(mac.begin(), mac.end(), l->sll_addr);
        add(name, reinterpret_cast<sockaddr*>(l), nullptr, IFF_UP);
        return *this;
    }
    AddressList& bare(const char* name)
    {
        add(name, nullptr, nullptr, 0);
        return *this;
    }
    ifaddrs* head() { return nodes_.empty() ? nullptr : &nodes_.front(); }

private:
    template <typename T>
    T* storage()
    {
        addresses_.emplace_back();
        return reinterpret_cast<T*>(&addresses_.back());
    }
    void add(const char* name, sockaddr* address, sockaddr* mask, unsigned flags)
    {
        names_.emplace_back(name);
        ifaddrs node{};
        node.ifa_name = names_.back().data();
        node.ifa_addr = address;
        node.ifa_netmask = mask;
        node.ifa_flags = flags;
        nodes_.push_back(node);
        if (nodes_.size() > 1)
            nodes_[nodes_.size() - 2].ifa_next = &nodes_.back();
    }
    std::deque<ifaddrs> nodes_;
    std::deque<sockaddr_storage> addresses_;
    std::deque<std::string> names_;
};

class DeviceSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The roles come from this made-up tree, never from the machine's own interfaces.
        InterfaceKinds::setSysfsNetRootForTesting(sysfs.path());
        VazDevice::setAddressListSourceForTesting([this] { return list.head(); }, [](ifaddrs*) {});
        setDefaultCounterSourceForTesting(std::make_shared<FunctionCounterSource>([this](std::vector<LinkCounters>& out) {
            if (countersFail)
                return int(CounterQueryFailed);
            out.clear();
            for (const auto& [name, bytes] : counters) {
                LinkCounters l;
                l.name = QString::fromStdString(name);
                l.rxBytes = bytes.first;
                l.txBytes = bytes.second;
                out.push_back(l);
            }
            return int(CounterReadOk);
        }));
        setDefaultBootTimeSourceForTesting([] { return std::optional<qint64>(1'700'000'000); });
    }
    void TearDown() override
    {
        VazDevice::setAddressListSourceForTesting({}, {});
        InterfaceKinds::setSysfsNetRootForTesting(QString());
        setDefaultCounterSourceForTesting(nullptr);
        setDefaultBootTimeSourceForTesting({});
    }
    static const char* nameOf(const ifaddrs* entry) { return entry ? entry->ifa_name : "(none)"; }

    SysfsTree sysfs;
    AddressList list;
    std::map<std::string, std::pair<quint64, quint64>> counters; // name -> (in, out)
    bool countersFail = false;
};

TEST_F(DeviceSlots, WithoutWifiOrCellTheFirstOtherIsActive)
{
    list.v4("lo", "127.0.0.1", "255.0.0.0", IFF_UP | IFF_LOOPBACK).v4("eth0", "192.168.5.2");
    VazDevice device;
    EXPECT_EQ(device.ifCount(), 4);
    EXPECT_STREQ(nameOf(device.slot(2).ip4), "lo");
    EXPECT_STREQ(nameOf(device.slot(3).ip4), "eth0");
    EXPECT_TRUE(device.slot(2).bActive);
    EXPECT_FALSE(device.isCellOrWifi());
    EXPECT_FALSE(device.isWifi());
    EXPECT_EQ(device.wifiAddr(), nullptr);
}

TEST_F(DeviceSlots, AWiredDesktopsPhysicalLinkTakesTheWifiSlot)
{
    sysfs.add("enp3s0", "ether");
    sysfs.add("eth1", "ether");
    sysfs.add("br0", "bridge");
    struct Case {
        const char* what;
        std::function<void(AddressList&)> fill;
        const char* wifi; // host name in the Wi-Fi slot, nullptr for none
    };
    const Case cases[] = {
        {"the physical link", [](AddressList& l) { l.v4("lo", "127.0.0.1").v4("br0", "10.0.3.1").v4("enp3s0", "192.168.5.2"); },
         "enp3s0"},
        {"an en0 wins over a wired en... listed first",
         [](AddressList& l) { l.v4("enp3s0", "192.168.5.2").v4("en0", "192.168.1.7"); }, "en0"},
        {"a bridge alone is no Wi-Fi", [](AddressList& l) { l.v4("br0", "10.0.3.1"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list = AddressList();
        c.fill(list);
        VazDevice device;
        EXPECT_EQ(device.isWifi(), c.wifi != nullptr);
        EXPECT_STREQ(nameOf(device.slot(0).ip4), c.wifi ? c.wifi : "(none)");
    }
}

TEST_F(DeviceSlots, WifiWinsOverCellular)
{
    list.v4("lo", "127.0.0.1").v4("pdp_ip0", "10.20.0.1").v4("en0", "192.168.1.7");
    VazDevice device;
    EXPECT_TRUE(device.isWifi());
    EXPECT_TRUE(device.isCellOrWifi());
    EXPECT_TRUE(device.slot(0).bActive);
    EXPECT_NE(device.slot(1).ip4, nullptr);
    EXPECT_FALSE(device.slot(1).bActive);
    EXPECT_EQ(device.ifCount(), 3);
    ASSERT_NE(device.cellAddr(), nullptr);
    char text[INET_ADDRSTRLEN];
    EXPECT_STREQ(::inet_ntop(AF_INET, device.cellAddr(), text, sizeof text), "10.20.0.1");
}

TEST_F(DeviceSlots, CellularAloneIsActiveButNotWifi)
{
    list.v4("lo", "127.0.0.1").v4("PDP_IP0", "10.20.0.1");
    VazDevice device;
    EXPECT_TRUE(device.isCellOrWifi());
    EXPECT_FALSE(device.isWifi());
    EXPECT_TRUE(device.slot(1).bActive);
}

TEST_F(DeviceSlots, NameRulesForWifiAndCellularSlots)
{
    list.v4("en0", "192.168.1.7")
        .v4("EN1", "192.168.2.7")     // a second "en": in no slot at all
        .v4("pdp_ip0", "10.20.0.1")
        .v4("pdp_ip0", "10.20.0.2")   // a later cellular entry replaces the earlier
        .v4("pdp_ip1", "10.30.0.1");  // an ordinary other interface
    VazDevice device;
    EXPECT_STREQ(nameOf(device.slot(0).ip4), "en0");
    device.getInterface(1);
    EXPECT_EQ(device.ip4AddrStr(), "10.20.0.2");
    ASSERT_EQ(device.ifCount(), 3);
    EXPECT_STREQ(nameOf(device.slot(2).ip4), "pdp_ip1");
}

TEST_F(DeviceSlots, SixAndLinkEntriesJoinTheirSlot)
{
    list.link("en0", ARPHRD_ETHER, {0x02, 0x00, 0x5e, 0x10, 0x0a, 0xff})
        .link("pdp_ip0", ARPHRD_NONE, {})
        .v4("en0", "192.168.1.7")
        .v4("pdp_ip0", "10.20.0.1")
        .v6("EN0", "fe80::1")
        .v6("en0", "2001:db8::7") // the last one in list order stays
        .v6("wlan9", "2001:db8::9");
    VazDevice device;
    EXPECT_EQ(device.wifiMAC(), "2:0:5e:10:a:ff");
    ASSERT_NE(device.selMac(), nullptr);
    EXPECT_EQ(device.selMac()[5], 0xff);
    EXPECT_EQ(device.ip6AddrStr(), "2001:db8::7");
    device.getInterface(1);
    EXPECT_TRUE(device.ifMacStr().isNull());
    EXPECT_TRUE(device.ip6AddrStr().isNull());
}

TEST_F(DeviceSlots, SelectionAndItsQueries)
{
    list.v4("lo", "127.0.0.1", "255.0.0.0", IFF_UP | IFF_LOOPBACK).v4("en0", "192.168.1.7", nullptr).v4("tun3", "10.8.0.2");
    VazDevice device;
    ASSERT_EQ(device.ifCount(), 4);
    EXPECT_EQ(device.selPos(), 0);

    struct Case {
        int index;
        bool selects;
        const char* name; // nullptr: null text
    } cases[] = {{0, true, "WiFi (en0)"}, {1, true, nullptr}, {2, true, "Loopback (lo0)"}, {3, true, "tun3"},
                 {4, false, nullptr},     {-1, false, nullptr}, {99, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const ifaddrs* entry = device.getInterface(c.index);
        EXPECT_EQ(device.selPos(), c.selects ? c.index : -1);
        EXPECT_EQ(entry != nullptr, c.name != nullptr);
        if (c.name)
            EXPECT_EQ(device.ifName(), QString::fromLatin1(c.name));
        else
            EXPECT_TRUE(device.ifName().isNull());
    }
    EXPECT_FALSE(device.isActive());
    EXPECT_TRUE(device.ip4AddrStr().isNull());
    EXPECT_EQ(device.bytesSent(), 0u);

    device.getInterface(0);
    EXPECT_TRUE(device.isActive());
    EXPECT_EQ(device.ip4AddrStr(), "192.168.1.7");
    EXPECT_TRUE(device.ip4MaskStr().isNull()); // no netmask
    EXPECT_EQ(device.wifiMask(), nullptr);
    device.getInterface(3);
    EXPECT_EQ(device.ip4MaskStr(), "255.255.255.0");
    EXPECT_FALSE(device.isActive());
}

TEST_F(DeviceSlots, CountersAttachByName)
{
    list.v4("en0", "192.168.1.7").v4("pdp_ip0", "10.20.0.1").v4("eth1", "10.1.1.1");
    counters = {{"EN0", {100, 200}}, {"pdp_ip0", {300, 400}}, {"eth1", {5, 6}}, {"gone", {7, 8}}};
    VazDevice device;
    EXPECT_EQ(device.wifiBytesRcvd(), 100u);
    EXPECT_EQ(device.wifiBytesSent(), 200u);
    EXPECT_EQ(device.cellBytesRcvd(), 300u);
    EXPECT_EQ(device.cellBytesSent(), 400u);
    EXPECT_EQ(device.selPos(), 1); // the shortcuts leave their selection
    device.getInterface(2);
    EXPECT_EQ(device.bytesRcvd(), 5u);

    countersFail = true;
    VazDevice blind;
    EXPECT_FALSE(blind.findInterfaceStats());
    EXPECT_EQ(blind.wifiBytesSent(), 0u);
}

TEST_F(DeviceSlots, TwentySlotsAtMost)
{
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i)
        names.push_back("veth" + std::to_string(i));
    for (const std::string& n : names)
        list.v4(n.c_str(), "10.0.0.1");
    list.v4("en0", "192.168.1.7"); // never looked at: the slots ran out
    VazDevice device;
    EXPECT_EQ(device.ifCount(), VazDevice::kSlots);
    EXPECT_STREQ(nameOf(device.slot(19).ip4), "veth17");
    EXPECT_FALSE(device.isWifi());
    EXPECT_TRUE(device.slot(2).bActive);
}

TEST_F(DeviceSlots, UnreadableListLeavesNoSlot)
{
    VazDevice device; // the list is empty: the source gives null
    EXPECT_EQ(device.ifCount(), 0);
    EXPECT_FALSE(device.isCellOrWifi());
    EXPECT_EQ(device.getInterface(0), nullptr);
    EXPECT_EQ(device.selPos(), -1);
    EXPECT_TRUE(device.wifiMAC().isNull());
    EXPECT_EQ(device.cellBytesSent(), 0u);
}

TEST_F(DeviceSlots, EntriesWithoutAddressAreSkipped)
{
    list.bare("en0").v4("en0", "192.168.1.7");
    VazDevice device;
    EXPECT_TRUE(device.isWifi());
    EXPECT_EQ(device.ifCount(), 2);
}

} // namespace
} // namespace quovan
