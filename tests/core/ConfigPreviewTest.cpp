// The device configuration window's preview: one channel at a time in the page's surface,
// ended by a stop, by the next start and by the device's logout.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/LiveCoreFixture.h"

namespace tavix::test {
namespace {

class ConfigPreviewTest : public LiveCoreFixture {
 protected:
  void TearDown() override {
    if (core_) core_->StopConfigPreview();
    LiveCoreFixture::TearDown();
  }
  std::pair<int, int> Previewed() {
    int device = -1, channel = -1;
    core_->ConfigPreview(device, channel);
    return {device, channel};
  }
};

TEST_F(ConfigPreviewTest, PlaysOneChannelAtATimeInThePagesSurface) {
  MakeCore();
  AddLoggedIn(StartDevice(4), 1001);
  const intptr_t window = Surface(0);
  LiveSdkCalls::Take();

  ASSERT_EQ(core_->StartConfigPreview(window, 1001, 2), 1);
  EXPECT_TRUE(SurfaceOf(window).WaitForFrames(2));
  EXPECT_EQ(Previewed(), std::make_pair(1001, 2));
  // The next start stops the one before.
  ASSERT_EQ(core_->StartConfigPreview(window, 1001, 0), 1);
  EXPECT_EQ(Previewed(), std::make_pair(1001, 0));
  core_->StopConfigPreview();
  EXPECT_EQ(Previewed(), std::make_pair(0, -1));
  EXPECT_EQ(LiveSdkCalls::Take(), (std::vector<std::string>{"start 2 0", "stop", "start 0 0", "stop"}));
  // A stop without a preview does nothing.
  core_->StopConfigPreview();
  EXPECT_TRUE(LiveSdkCalls::Take().empty());
}

TEST_F(ConfigPreviewTest, RefusesWhatItCannotPlayWithoutCallingTheDevice) {
  MakeCore();
  AddLoggedIn(StartDevice(4), 1001);
  const intptr_t window = Surface(0);
  LiveSdkCalls::Take();
  struct Case {
    intptr_t window;
    int device;
    int channel;
  };
  for (const Case& c : {Case{0, 1001, 0}, Case{window, 1007, 0}, Case{window, 1001, 4}, Case{window, 1001, -1}}) {
    EXPECT_EQ(core_->StartConfigPreview(c.window, c.device, c.channel), 0) << c.device << " " << c.channel;
  }
  EXPECT_TRUE(LiveSdkCalls::Take().empty());
  EXPECT_EQ(Previewed().first, 0);
}

TEST_F(ConfigPreviewTest, TheDevicesLogoutEndsItsPreview) {
  MakeCore();
  AddLoggedIn(StartDevice(2), 1001);
  const intptr_t window = Surface(0);
  ASSERT_EQ(core_->StartConfigPreview(window, 1001, 1), 1);
  LiveSdkCalls::Take();
  core_->LogoutDevice(1001, 0);
  EXPECT_EQ(Previewed().first, 0);
  const std::vector<std::string> calls = LiveSdkCalls::Take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "stop"), calls.end());
}

}  // namespace
}  // namespace tavix::test
