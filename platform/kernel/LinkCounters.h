#pragma once
// The kernel's per-interface statistics as the system sees them, and the
// source they come from. The source is injectable: tests (and the usage
// model's tests) feed scripted tables in place of the kernel's.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace quovan {

// One interface of the kernel's table.
struct LinkCounters {
    QString name;   // mapped: the Wi-Fi role reads "en0", the cellular one "pdp_ip0"
    bool up = false; // administratively up (IFF_UP)
    quint64 rxPackets = 0;
    quint64 txPackets = 0;
    quint64 rxBytes = 0;
    quint64 txBytes = 0;
    quint64 rxErrors = 0;
    quint64 txErrors = 0;
    quint64 collisions = 0;
    quint64 txDropped = 0;
    quint32 mtu = 0;
};

// Result codes of a table read.
enum CounterReadResult : int {
    CounterReadOk = 0,
    CounterQueryFailed = -1, // the kernel query failed (or answered garbage)
    CounterNoMemory = -2,    // the buffer for the table could not be allocated
};

class CounterSource {
public:
    virtual ~CounterSource() = default;
    // Replaces *links with the table in the kernel's order; one of
    // CounterReadResult. On failure *links is left unspecified.
    virtual int readLinks(std::vector<LinkCounters>& links) = 0;
};

// The real table: an rtnetlink RTM_GETLINK dump with 64-bit statistics of
// the calling thread's network namespace, names mapped by mapInterfaceNames.
class NetlinkCounterSource : public CounterSource {
public:
    int readLinks(std::vector<LinkCounters>& links) override;
};

// A source made of a function, for scripted tables in tests.
class FunctionCounterSource : public CounterSource {
public:
    explicit FunctionCounterSource(std::function<int(std::vector<LinkCounters>&)> read)
        : read_(std::move(read)) {}
    int readLinks(std::vector<LinkCounters>& links) override { return read_ ? read_(links) : CounterQueryFailed; }

private:
    std::function<int(std::vector<LinkCounters>&)> read_;
};

// The source every reader uses unless it is given one: the netlink source,
// or the one set for testing (nullptr restores the netlink source).
std::shared_ptr<CounterSource> defaultCounterSource();
void setDefaultCounterSourceForTesting(std::shared_ptr<CounterSource> source);

} // namespace quovan
