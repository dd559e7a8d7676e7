#include "tests/support/NetChain.h"

namespace quovan {

bool NetChain::run(const NetNamespace& node, const QString& command)
{
    QString out;
    if (node.exec(command, &out))
        return true;
    if (error_.isEmpty())
        error_ = node.name() + ": " + command + ": " + out.trimmed();
    return false;
}

NetChain::NetChain(int routers)
{
    const int count = routers + 2;
    chainsMade_.assign(size_t(count), {});
    for (int i = 0; i < count; ++i) {
        nodes_.push_back(std::make_unique<NetNamespace>());
        if (!nodes_.back()->ok()) {
            error_ = QStringLiteral("cannot make a network namespace");
            return;
        }
    }
    bool good = true;
    for (int i = 0; i < count && good; ++i) {
        good = run(*nodes_[size_t(i)], "sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1"
                                       " net.ipv4.icmp_ratelimit=0");
        if (good && i > 0 && i < count - 1)
            good = run(*nodes_[size_t(i)], "sysctl -qw net.ipv4.ip_forward=1");
    }
    // Link k joins node k-1 (left, .1) and node k (right, .2).
    for (int k = 1; k < count && good; ++k) {
        const NetNamespace& left = *nodes_[size_t(k - 1)];
        const NetNamespace& right = *nodes_[size_t(k)];
        const QString leftName = k == 1 ? QStringLiteral("en0") : QStringLiteral("e%1").arg(k);
        const QString rightName = QStringLiteral("w%1").arg(k);
        good = run(left, QStringLiteral("ip link add %1 type veth peer name %2 netns %3")
                             .arg(leftName, rightName, right.name()))
            && run(left, QStringLiteral("ip addr add 10.90.%1.1/24 dev %2 && ip link set %2 up").arg(k).arg(leftName))
            && run(right, QStringLiteral("ip addr add 10.90.%1.2/24 dev %2 && ip link set %2 up").arg(k).arg(rightName));
        if (good && !(left.waitForCarrier(leftName) && right.waitForCarrier(rightName))) {
            error_ = QStringLiteral("link %1 did not come up").arg(k);
            good = false;
        }
    }
    // Routes: everything left of a node goes to its left neighbour, everything
    // right of it to its right neighbour.
    for (int node = 0; node < count && good; ++node) {
        for (int k = 1; k < count && good; ++k) {
            if (k < node)
                good = run(*nodes_[size_t(node)],
                           QStringLiteral("ip route add 10.90.%1.0/24 via 10.90.%2.1").arg(k).arg(node));
            else if (k > node + 1)
                good = run(*nodes_[size_t(node)],
                           QStringLiteral("ip route add 10.90.%1.0/24 via 10.90.%2.2").arg(k).arg(node + 1));
        }
    }
    ok_ = good;
}

NetChain::~NetChain() = default;

bool NetChain::addRule(const NetNamespace& node, const QString& hook, const QString& rule)
{
    size_t index = 0;
    while (index < nodes_.size() && nodes_[index].get() != &node)
        ++index;
    if (index >= nodes_.size())
        return false;
    QStringList& chains = chainsMade_[index];
    if (chains.isEmpty() && !run(node, "nft add table inet qvtest"))
        return false;
    if (!chains.contains(hook)) {
        if (!run(node, QStringLiteral("nft add chain inet qvtest %1 '{ type filter hook %1 priority 0 ; }'").arg(hook)))
            return false;
        chains.append(hook);
    }
    return run(node, QStringLiteral("nft add rule inet qvtest %1 %2").arg(hook, rule));
}

} // namespace quovan
