#pragma once
// The stage of a speed test on loopback: the project's NDT test server, the
// web service's stand-in (the address and submission replies, with the
// preferences pointing at it) and a Wi-Fi network named "HomeNet". A fixture
// derives from it and calls its SetUp and TearDown from its own.
#include "speedtest/engine/TarvikTcpNet.h"
#include "tests/support/http/HttpStandIn.h"
#include "tests/support/ndt/NdtTestServer.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace quovan {

// Whether this process may make an ICMP socket of either kind (root, or a
// group inside net.ipv4.ping_group_range): the speed test pings first.
bool icmpSocketPossible();

class SpeedTestStage : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A test server playing `script`, with the client pointed at it.
    void useNdtServer(const NdtServerScript& script);
    // The client pointed at `port` (short time-outs, a half-second upload).
    static void useNdtPort(int port);
    // The client's settings as the last useNdtPort left them.
    static std::optional<NdtClientConfig>& ndtConfigInUse();

    HttpStandIn web;
    std::unique_ptr<NdtTestServer> ndt;
};

} // namespace quovan
