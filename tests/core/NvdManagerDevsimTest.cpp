// The network decoder manager over the real network SDK and devsim devices on loopback
// standing in for decoders: login, logout, a refused login, an address that accepts
// nothing, and a talk bridge that a logout ends.
#include <gtest/gtest.h>

#include <memory>

#include "core/decoders/CNvdManager.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix {
namespace {

// The user and password here are the ones Add and the direct peer login send. Changing them on one
// side alone turns the expected logins into refusals.
devsim::DeviceProfile Decoder() {
  devsim::DeviceProfile p;
  p.deviceId = "NVD-1";
  p.channels = 4;
  p.user = "admin";
  p.password = "12345";
  return p;
}

class NvdManagerDevsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    server_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, Decoder());
    ASSERT_TRUE(server_->Start());
    manager_.SetMaxDecoders(50);
    // The first two hooks stay empty and posted messages are dropped, since these tests read the
    // outcome from the manager's device records.
    manager_.SetHooks({{}, {}, [](uint32_t, intptr_t, intptr_t) {}});
  }
  // Decoders are logged out while the SDK is still up and the server still answers, then the SDK
  // is closed, then the server. In the first test the server has been stopped already, so Stop
  // runs a second time there.
  void TearDown() override {
    std::vector<NvdDeviceInfo> logged;
    manager_.GetLoggedDevices(logged);
    for (const NvdDeviceInfo& d : logged) manager_.LogoutQuiet(d.id);
    NetSdk_Cleanup();
    server_->Stop();
  }
  // Takes the id after the last one used, so two entries for the same address and port stay
  // separate decoders. Login is left to the caller.
  int Add(uint16_t port, const char* password = "12345") {
    NvdDeviceInfo d;
    d.id = manager_.LastDecoderId() + 1;
    std::snprintf(d.title, sizeof d.title, "nvd%d", d.id);
    std::snprintf(d.ip, sizeof d.ip, "%s", "127.0.0.1");
    std::snprintf(d.user, sizeof d.user, "%s", "admin");
    std::snprintf(d.password, sizeof d.password, "%s", password);
    d.port = port;
    EXPECT_EQ(manager_.AddDevice(d), 0);
    return d.id;
  }

  std::unique_ptr<devsim::DeviceServer> server_;
  CNvdManager manager_;
};

TEST_F(NvdManagerDevsimTest, LogsInAndOutOverLoopback) {
  const int id = Add(server_->port());
  ASSERT_EQ(manager_.LoginNotify(id), 0);
  const NvdDeviceInfo in = manager_.GetDevice(id);
  EXPECT_EQ(in.loggedIn, 1);
  EXPECT_GT(in.loginHandle, 0);
  EXPECT_STREQ(in.localIp, "127.0.0.1");
  EXPECT_GE(in.DisplayCount, 1);
  EXPECT_EQ(manager_.FindByLoginHandle(in.loginHandle).id, id);
  ASSERT_EQ(manager_.LogoutNotify(id), 0);
  EXPECT_EQ(manager_.GetDevice(id).loggedIn, 0);

  const int refused = Add(server_->port(), "wrong");
  EXPECT_EQ(manager_.Login(refused), -1);
  // The port is read while the server runs. After Stop nothing listens there, so the login ends
  // with -2, unlike the -1 of the wrong password above.
  const uint16_t port = server_->port();
  server_->Stop();
  const int closed = Add(port);
  EXPECT_EQ(manager_.Login(closed), -2);
}

TEST_F(NvdManagerDevsimTest, ALogoutEndsTheTalkBridge) {
  const int id = Add(server_->port());
  ASSERT_EQ(manager_.Login(id), 0);
  NetSdkDeviceInfo info{};
  int32_t error = 0;
  // The peer is a second login to the same device, made past the manager. Its handle is the far
  // end of the bridge, and the test has to log it out itself.
  const int32_t peer = NetSdk_Login("127.0.0.1", server_->port(), "admin", "12345", &info, &error);
  ASSERT_GT(peer, 0);
  if (manager_.GetDevice(id).talkFormats.count < 1) GTEST_SKIP() << "the device lists no talk format";
  ASSERT_EQ(manager_.TalkControl(id, 2, peer, 0), 0);
  // This copy keeps both talk handles, which are tried again after the logout has reset the
  // manager's own record.
  const NvdDeviceInfo talking = manager_.GetDevice(id);
  if (talking.talking != 1) GTEST_SKIP() << "the device cannot talk";
  EXPECT_NE(talking.decoderTalkHandle, 0);
  EXPECT_NE(talking.peerTalkHandle, 0);
  EXPECT_EQ(manager_.TalkDecoderId(), id);
  ASSERT_EQ(manager_.LogoutNotify(id), 0);
  EXPECT_EQ(manager_.GetDevice(id).talking, 0);
  EXPECT_EQ(manager_.TalkDecoderId(), 0);
  // Both talk handles are gone: stopping them again is refused.
  EXPECT_NE(NetSdk_StopTalk(talking.decoderTalkHandle), 1);
  EXPECT_NE(NetSdk_StopTalk(talking.peerTalkHandle), 1);
  NetSdk_Logout(peer);
}

}  // namespace
}  // namespace tavix
