#pragma once
// This thread inside the client of a fresh namespace chain for the guard's
// lifetime. Tests that send start with one and skip unless ok(), so nothing
// they send leaves the namespaces they made.
#include "tests/support/NetChain.h"
#include "tests/support/TestEnv.h"

#include <memory>

namespace quovan {

struct ChainClient {
    NetChain chain;
    std::unique_ptr<EnterNetNamespace> inside;
    explicit ChainClient(int routers) : chain(routers)
    {
        if (chain.ok())
            inside = std::make_unique<EnterNetNamespace>(chain.client());
    }
    bool ok() const { return chain.ok() && inside && inside->ok(); }
};

// Skips the test unless it runs as root inside net's client.
#define QUOVAN_INSIDE_CHAIN(net)                                                                                 \
    QUOVAN_REQUIRE_ROOT();                                                                                       \
    if (!(net).ok())                                                                                             \
        GTEST_SKIP() << "not inside a namespace made by this test: " << (net).chain.error().toStdString();

} // namespace quovan
