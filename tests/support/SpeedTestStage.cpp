#include "tests/support/SpeedTestStage.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/WifiInfo.h"
#include "speedtest/engine/SpeedTestSettings.h"
#include "speedtest/engine/TarvikTcpSpeed.h"
#include "tests/locator/FakeInterfaces.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quovan {

bool icmpSocketPossible()
{
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

void SpeedTestStage::SetUp()
{
    ASSERT_TRUE(web.listen());
    web.setRoute("/FindMyIp.php", HttpStandInRoute::json(R"({"ip":"203.0.113.9","hostname":"client.example.test"})"));
    web.setRoute("/submit/speed_result.php", HttpStandInRoute::json(R"({"star_overall":7,"text_overall":"Good"})"));
    UserDefaults::standard().setObject(web.baseUrl(), SpeedTestSettings::kServiceAddressKey);
    FakeInterfaces::install(FakeInterfaces::Network::Wifi);
    WifiInfo::setSsidSourceForTesting([] { return QStringLiteral("HomeNet"); });
}

void SpeedTestStage::TearDown()
{
    TarvikTcpSpeed::setNdtConfigForTesting(std::nullopt);
    WifiInfo::setSsidSourceForTesting({});
    FakeInterfaces::uninstall();
    UserDefaults::standard().removeObjectForKey(SpeedTestSettings::kServiceAddressKey);
}

void SpeedTestStage::useNdtServer(const NdtServerScript& script)
{
    ndt = std::make_unique<NdtTestServer>(script);
    ASSERT_TRUE(ndt->ok());
    useNdtPort(ndt->port());
}

void SpeedTestStage::useNdtPort(int port)
{
    NdtClientConfig config;
    config.controlPort = port;
    config.uploadSeconds = 0.5;
    config.ioTimeoutSeconds = 2;
    config.connectTimeoutSeconds = 2;
    ndtConfigInUse() = config;
    TarvikTcpSpeed::setNdtConfigForTesting(config);
}

std::optional<NdtClientConfig>& SpeedTestStage::ndtConfigInUse()
{
    static std::optional<NdtClientConfig> config;
    return config;
}

} // namespace quovan
