// The configuration host's network operations in the running program: the program seeded
// as `make run` seeds it logs the demonstration devices in, and through the core's table
// of network entry points on a device's login handle a named configuration is written and
// read back, a user is added and the recording state set, each checked in devsim's store.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/CMainDlg.h"
#include "core/CClientCore.h"
#include "core/NetSdkApi.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJson.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "tests/system/ProgramFixture.h"

namespace tavix {
namespace {

using test::Await;
namespace host = devproto::host;
using ConfigHostOpsTest = test::ProgramFixture;

TEST_F(ConfigHostOpsTest, EncodeAUserAndTheRecordStateReachTheDemoDevice) {
  ASSERT_TRUE(started_);
  QueueAdminLogin();
  dlg_ = MakeMainDlg();
  ASSERT_TRUE(dlg_->OnInitDialog());
  ASSERT_TRUE(Await([&] { return Core().GetDevice(1001).loggedIn == 1; }, 20000));
  const int32_t login = Core().GetDevice(1001).loginHandle;
  ASSERT_GT(login, 0);
  const NetSdkApi& sdk = RealNetSdkApi();
  devsim::DeviceServer& device = demo_->server(0);

  // "Encode" of channel 1: packed, written, read back and kept by the device.
  std::vector<uint8_t> encode(1572, 0);
  devproto::WriteU32(encode.data(), 2);
  std::memcpy(&encode[4], "Gate", 4);
  devproto::WriteU32(&encode[40 + 24], 1920);
  std::vector<char> text(WEBJSON_MAX_TEXT);
  ASSERT_EQ(WEB_CLIENT_PacketData("Encode", encode.data(), 1572, text.data(), WEBJSON_MAX_TEXT), 1);
  int32_t error = -1;
  int32_t restart = -1;
  ASSERT_EQ(sdk.SetJsonConfig(login, "Encode", 1, text.data(), WEBJSON_MAX_TEXT, &error, &restart, 3000), 1)
      << std::hex << error;
  std::vector<char> back(WEBJSON_MAX_TEXT);
  ASSERT_EQ(sdk.GetJsonConfig(login, "Encode", 1, back.data(), WEBJSON_MAX_TEXT, &error, 3000), 1);
  std::vector<uint8_t> parsed(1572);
  ASSERT_EQ(WEB_CLIENT_ParseData("Encode", back.data(), parsed.data(), 1572, nullptr), 1);
  EXPECT_EQ(parsed, encode);
  const auto kept = device.config().Get(devproto::json::kCommandBase + devproto::json::IndexOf("Encode"), 1);
  ASSERT_TRUE(kept);
  EXPECT_EQ(std::string(kept->begin(), kept->end()), std::string(text.data()));

  // A user added to the group "user".
  std::vector<uint8_t> user(host::kUserEntrySize, 0);
  devproto::WriteU32(&user[host::kUserGroupIdAt], 2);
  std::memcpy(&user[host::kUserNameAt], "guard", 5);
  std::memcpy(&user[host::kUserPasswordAt], "watch1", 6);
  ASSERT_EQ(sdk.OperateUser(login, NETSDK_USER_ADD_USER, user.data(), nullptr, 3000), 1) << std::hex
                                                                                          << sdk.GetLastError();
  const auto accounts = device.config().Get(host::kAccounts, devproto::kDeviceWide);
  ASSERT_TRUE(accounts);
  EXPECT_EQ(devproto::ReadU32(&(*accounts)[host::kUserCountAt]), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&(*accounts)[host::kUsersAt + host::kUserEntrySize + host::kUserNameAt]),
               "guard");

  // Channels 0 and 1 record by hand; the rest keep their state.
  const auto before = device.config().Get(3, devproto::kDeviceWide).value();
  const uint8_t states[2] = {1, 1};
  ASSERT_EQ(sdk.SetRecordState(login, states, 2), 1);
  auto after = before;
  after[0] = after[1] = 1;
  EXPECT_EQ(device.config().Get(3, devproto::kDeviceWide).value(), after);

  // The device's web server is announced in its network settings.
  std::vector<uint8_t> network(devsim::kNetworkSize);
  uint32_t length = 0;
  ASSERT_EQ(sdk.GetChannelConfig(login, devsim::kNetwork, -1, network.data(), devsim::kNetworkSize, &length, 3000), 1);
  EXPECT_EQ(devproto::ReadU16(&network[devsim::kNetworkHttpPortAt]), device.webPort());
  EXPECT_NE(device.webPort(), 0);

  dlg_->ExitProgram();
  dlg_->OnDestroy();
}

}  // namespace
}  // namespace tavix
