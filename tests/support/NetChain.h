#pragma once
// A chain of network namespaces joined by veth pairs:
//   client ("en0") -- router 1 -- ... -- router N -- server
// Link k (1-based, between node k-1 and node k) is 10.90.k.0/24 with node k-1
// at .1 and node k at .2, so router i answers from 10.90.i.2 and the server
// is 10.90.(N+1).2. Routers forward, IPv6 is off everywhere, ICMP errors are
// not rate-limited. Needs root.
#include "tests/support/Netns.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace quovan {

class NetChain {
public:
    explicit NetChain(int routers = 2);
    ~NetChain();

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

    const NetNamespace& client() const { return *nodes_.front(); }
    const NetNamespace& router(int i) const { return *nodes_.at(size_t(i)); } // 1-based
    const NetNamespace& server() const { return *nodes_.back(); }
    int routers() const { return int(nodes_.size()) - 2; }

    QString clientAddress() const { return QStringLiteral("10.90.1.1"); }
    QString routerAddress(int i) const { return QStringLiteral("10.90.%1.2").arg(i); }
    QString serverAddress() const { return QStringLiteral("10.90.%1.2").arg(routers() + 1); }

    // Adds an nft rule (match and verdict) to a hook ("input", "output",
    // "forward") of node's own table.
    bool addRule(const NetNamespace& node, const QString& hook, const QString& rule);
    bool dropOutput(const NetNamespace& node, const QString& match)
    {
        return addRule(node, QStringLiteral("output"), match + QStringLiteral(" drop"));
    }
    // Router i answers packets for the server with ICMP host unreachable.
    bool rejectToServer(int i)
    {
        return addRule(router(i), QStringLiteral("forward"),
                       QStringLiteral("ip daddr %1 reject with icmp type host-unreachable").arg(serverAddress()));
    }
    // Router i sends no time-exceeded answers.
    bool silenceRouter(int i) { return dropOutput(router(i), QStringLiteral("icmp type time-exceeded")); }

private:
    bool run(const NetNamespace& node, const QString& command);

    std::vector<std::unique_ptr<NetNamespace>> nodes_;
    bool ok_ = false;
    std::vector<QStringList> chainsMade_; // per node, the hooks with a chain
    QString error_;
};

} // namespace quovan
