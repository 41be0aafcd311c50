// What the simulated device answers the configuration host beside the login road: device
// states and configuration blocks at their sizes, the switchable long time-outs and mail
// test, and the records it keeps for the whole device whatever channel asks.
#include <gtest/gtest.h>

#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim::test {
namespace {

class HostStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceProfile profile;
    profile.channels = 4;
    profile.password = "secret";
    profile.httpPort = 8080;
    server_ = std::make_unique<DeviceServer>(DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    login_ = NetSdk_Login("127.0.0.1", server_->port(), "admin", "secret", nullptr, nullptr);
    ASSERT_GT(login_, 0);
  }
  void TearDown() override {
    NetSdk_Cleanup();
    server_->Stop();
  }
  std::unique_ptr<DeviceServer> server_;
  int32_t login_ = 0;
};

TEST_F(HostStatesTest, StatesAndBlocksAnswerAtTheirSizes) {
  struct Case {
    bool state;
    int32_t number;
    uint32_t size;
  };
  const std::vector<Case> cases = {
      {true, 18, 4},    {true, 26, 2048},  {true, 212, 68},   {true, 258, 4},    {true, 289, 48},
      {true, 337, 6276}, {true, 353, 20},  {false, 1, 212},   {false, 2, 1852},  {false, 11, 1256},
      {false, 18, 384}, {false, 31, 36},   {false, 36, 1092}, {false, 37, 128},  {false, 209, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.state ? "state " : "block ") + std::to_string(c.number));
    std::vector<uint8_t> buffer(8192);
    uint32_t length = 0;
    const int32_t done = c.state ? NetSdk_QueryDevState(login_, c.number, buffer.data(), 8192, &length, kWaitMs)
                                 : NetSdk_GetDevConfig(login_, c.number, buffer.data(), 8192, &length, kWaitMs);
    ASSERT_EQ(done, 1) << std::hex << NetSdk_GetLastError();
    EXPECT_EQ(length, c.size);
  }
  std::vector<uint8_t> network(1852);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetDevConfig(login_, kNetwork, network.data(), 1852, &length, kWaitMs), 1);
  EXPECT_EQ(devproto::ReadU16(&network[kNetworkHttpPortAt]), 8080);
  char platforms[1024] = {};
  ASSERT_EQ(NetSdk_GetDevConfig(login_, kPlatformListBlock, platforms, sizeof platforms, &length, kWaitMs), 1);
  EXPECT_STREQ(platforms, kPlatformList);
}

TEST_F(HostStatesTest, LongTimeOutsAndTheMailTestAreSwitched) {
  uint32_t word = 7;
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_QueryDevState(login_, 258, &word, 4, &length, kWaitMs), 1);
  EXPECT_EQ(word, 0u);
  server_->SetState(258, {1, 0, 0, 0});
  ASSERT_EQ(NetSdk_QueryDevState(login_, 258, &word, 4, &length, kWaitMs), 1);
  EXPECT_EQ(word, 1u);

  server_->SetMailTestResult(3);
  std::vector<uint8_t> mail(36);
  ASSERT_EQ(NetSdk_GetDevConfig(login_, kMailTestBlock, mail.data(), 36, &length, kWaitMs), 1);
  EXPECT_EQ(devproto::ReadU32(mail.data()), 3u);
}

TEST_F(HostStatesTest, DeviceWideCommandsAnswerOneRecordOnAnyChannel) {
  const uint32_t wide = 0x11223344;
  const uint32_t own = 0x55667788;
  ASSERT_EQ(NetSdk_SetChannelConfig(login_, 20, 3, &wide, 4, kWaitMs), 1);
  ASSERT_EQ(NetSdk_SetChannelConfig(login_, 35, 3, &own, 4, kWaitMs), 1);
  uint32_t back = 0;
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, 20, 0, &back, 4, &length, kWaitMs), 1);
  EXPECT_EQ(back, wide);
  ASSERT_EQ(NetSdk_GetDevConfig(login_, 20, &back, 4, &length, kWaitMs), 1);
  EXPECT_EQ(back, wide);
  // Command 35 is kept per channel.
  EXPECT_EQ(NetSdk_GetChannelConfig(login_, 35, 0, &back, 4, &length, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NO_DATA);
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, 35, 3, &back, 4, &length, kWaitMs), 1);
  EXPECT_EQ(back, own);
}

}  // namespace
}  // namespace tavix::devsim::test
