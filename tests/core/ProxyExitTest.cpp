// A program that ends with a registering proxy device still open ends cleanly: the proxy
// closes its devices from its exit handlers after the registration plug-in's have run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/RelayHubApi.h"

namespace tavix {
namespace {

TEST(ProxyExit, EndingWithARegisteringDeviceOpenExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const RelayHubApi& proxy = RealRelayHubApi();
        if (proxy.Init() != 1) std::exit(3);
        ProxyDeviceRecord r;
        std::memset(&r, 0, sizeof r);
        std::strcpy(r.registrationIp, "127.0.0.1");
        r.registrationPort = 0;
        std::strcpy(r.userName, "admin");
        std::strcpy(r.password, "12345");
        std::strcpy(r.registrationName, "EXIT-1");
        std::strcpy(r.clientIp, "127.0.0.1");
        r.clientPort = 0;
        r.memberChannels = 4;
        r.combinedChannels = 4;
        if (proxy.AddDeviceEx(1, &r, 1) <= 0) std::exit(4);
        std::exit(0);  // no PROXY_DeleteDevice, no PROXY_Cleanup
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavix
