#pragma once
// A made-up interface address list for device snapshots in tests: Wi-Fi
// ("en0"), cellular ("pdp_ip0") or neither, beside loopback.
#include "toolkit/net/VazDevice.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <cstring>
#include <deque>
#include <string>

namespace quovan {

class FakeInterfaces {
public:
    enum class Network { None, Wifi, Cellular, Both };

    static void install(Network network)
    {
        // Every list made stays alive: a snapshot made earlier (the shared
        // one) may still point into it.
        static std::deque<FakeInterfaces> lists;
        FakeInterfaces& list = lists.emplace_back();
        list.build(network);
        ifaddrs* head = list.head_;
        VazDevice::setAddressListSourceForTesting([head] { return head; }, [](ifaddrs*) {});
    }
    static void uninstall() { VazDevice::setAddressListSourceForTesting({}, {}); }

private:
    void add(const char* name, const char* address)
    {
        names_.emplace_back(name);
        sockaddr_in& a = addrs_.emplace_back();
        std::memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        inet_pton(AF_INET, address, &a.sin_addr);
        sockaddr_in& m = addrs_.emplace_back();
        std::memset(&m, 0, sizeof m);
        m.sin_family = AF_INET;
        inet_pton(AF_INET, "255.255.255.0", &m.sin_addr);
        ifaddrs& entry = entries_.emplace_back();
        std::memset(&entry, 0, sizeof entry);
        entry.ifa_name = names_.back().data();
        entry.ifa_flags = IFF_UP | IFF_RUNNING;
        entry.ifa_addr = reinterpret_cast<sockaddr*>(&addrs_[addrs_.size() - 2]);
        entry.ifa_netmask = reinterpret_cast<sockaddr*>(&m);
    }

    void build(Network network)
    {
        add("lo", "127.0.0.1");
        if (network == Network::Wifi || network == Network::Both)
            add("en0", "192.0.2.10");
        if (network == Network::Cellular || network == Network::Both)
            add("pdp_ip0", "198.51.100.7");
        for (size_t i = 0; i < entries_.size(); ++i)
            entries_[i].ifa_next = i + 1 < entries_.size() ? &entries_[i + 1] : nullptr;
        head_ = &entries_.front();
    }

    std::deque<std::string> names_;
    std::deque<sockaddr_in> addrs_;
    std::deque<ifaddrs> entries_;
    ifaddrs* head_ = nullptr;
};

} // namespace quovan
