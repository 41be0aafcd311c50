// PTZ commands reach the simulated camera and move its picture.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"

namespace tavix::netsdk::test {
namespace {

// PTZ has no reply; a request behind it on the same link proves it was taken.
void Sync(int32_t login) {
  NetSdkTime time{};
  ASSERT_EQ(NetSdk_QueryDeviceTime(login, &time, kWaitMs), 1);
}

TEST_F(NetSdkTest, PtzMovesTheCameraUntilStopped) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  ASSERT_EQ(NetSdk_PtzControl(login, 1, 3, 0, 8, 0, 0), 1);  // right, speed 8
  Sync(login);
  EXPECT_EQ(server_->ptz().lastCommand(1), 3);
  ASSERT_EQ(NetSdk_PtzControl(login, 1, 3, 0, 8, 0, 1), 1);  // stop
  Sync(login);
  const int64_t now = platform::MonotonicMs();
  const devsim::PtzView stopped = server_->ptz().View(1, now);
  EXPECT_GE(stopped.pan, 0);
  EXPECT_EQ(server_->ptz().View(1, now + 60000), stopped) << "still moving after the stop";
  EXPECT_EQ(server_->ptz().commands(1), 2u);
  EXPECT_EQ(server_->ptz().commands(0), 0u);

  // Positioning by offset moves the view at once (a quarter picture right, zoom x2).
  ASSERT_EQ(NetSdk_PtzControl(login, 2, 51, 4096, 0, 2, 0), 1);
  Sync(login);
  EXPECT_EQ(server_->ptz().View(2, now), (devsim::PtzView{176, 0, 200}));
}

TEST_F(NetSdkTest, PtzRefusesBadArguments) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  struct Case {
    const char* what;
    int32_t login, channel, command, error;
  } cases[] = {
      {"unknown login", login + 1, 0, 0, NETSDK_ERR_BAD_HANDLE},
      {"channel past the device", login, 4, 0, NETSDK_ERR_BAD_ARGUMENT},
      {"negative channel", login, -1, 0, NETSDK_ERR_BAD_ARGUMENT},
      {"command above 255", login, 0, 256, NETSDK_ERR_BAD_ARGUMENT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetSdk_PtzControl(c.login, c.channel, c.command, 0, 0, 0, 0), 0) << c.what;
    EXPECT_EQ(NetSdk_GetLastError(), c.error) << c.what;
  }
}

}  // namespace
}  // namespace tavix::netsdk::test
