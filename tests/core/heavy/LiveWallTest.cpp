// All 121 main windows over four simulated devices of 32 channels, some channels in two
// windows: one stream per channel, decoded pictures in every window, one announcement per
// channel when it opens and one when its last window closes.
#include <chrono>
#include <cstdio>
#include <set>

#include "tests/support/LiveCoreFixture.h"

namespace tavix {
namespace {

using test::LiveSdkCalls;
using test::Message;

class LiveWallTest : public test::LiveCoreFixture {};

TEST_F(LiveWallTest, AllWindowsShareOneStreamPerChannel) {
  MakeCore(121);
  ASSERT_EQ(core_->WindowCount(), 121);
  constexpr int kDevices = 4;
  constexpr int kChannelsShown = 24;  // 96 channels in 121 windows: 25 shown twice
  std::vector<devsim::DeviceServer*> devices;
  for (int d = 0; d < kDevices; ++d) {
    devices.push_back(&StartDevice(32, true));  // decoding is the cost, not encoding
    AddLoggedIn(*devices.back(), 1001 + d, 6);
  }
  auto deviceOf = [](int w) { return 1001 + w % kDevices; };
  auto channelOf = [](int w) { return (w / kDevices) % kChannelsShown; };

  const auto start = std::chrono::steady_clock::now();
  for (int w = 0; w < 121; ++w) {
    ASSERT_EQ(core_->OpenVideo(deviceOf(w), channelOf(w), w, Surface(w), nullptr, 1), 0) << "window " << w;
  }
  const std::vector<std::string> calls = LiveSdkCalls::Take();
  EXPECT_EQ(calls.size(), static_cast<size_t>(kDevices * kChannelsShown));
  for (const std::string& call : calls) EXPECT_EQ(call.substr(call.size() - 2), " 3");  // extra stream 1
  for (int w = 0; w < 121; ++w) {
    EXPECT_TRUE(SurfaceOf(Surface(w)).WaitForFrames(1, 60000)) << "window " << w;
  }
  const double firstFrames = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("seconds_to_all_first_frames", std::to_string(firstFrames));
  std::printf("all 121 windows showed a first picture after %.2f s\n", firstFrames);
  for (devsim::DeviceServer* device : devices) {
    for (int c = 0; c < 32; ++c) EXPECT_EQ(device->live().viewers(c, 1), c < kChannelsShown ? 1u : 0u);
  }
  std::multiset<intptr_t> opened;
  for (const Message& m : OfKind(Delivered(), platform::WM_STREAM_STATE)) {
    EXPECT_EQ(std::get<2>(m), 1);
    opened.insert(std::get<1>(m));
  }
  EXPECT_EQ(opened.size(), static_cast<size_t>(kDevices * kChannelsShown));
  EXPECT_EQ(std::set<intptr_t>(opened.begin(), opened.end()).size(), opened.size());

  // Window 96 shares window 0's channel: closing it announces nothing and stops nothing.
  ASSERT_EQ(deviceOf(96), deviceOf(0));
  ASSERT_EQ(channelOf(96), channelOf(0));
  ASSERT_EQ(core_->CloseVideo(96, -1, 0), 0);
  EXPECT_TRUE(OfKind(Delivered(), platform::WM_STREAM_STATE).empty());
  EXPECT_EQ(devices[0]->live().viewers(0, 1), 1u);
  ASSERT_EQ(core_->CloseVideo(0, -1, 0), 0);
  EXPECT_EQ(OfKind(Delivered(), platform::WM_STREAM_STATE),
            (std::vector<Message>{{platform::WM_STREAM_STATE, CClientCore::StreamKey(1001, 0), 0}}));
  EXPECT_TRUE(devices[0]->live().WaitForViewers(0, 1, 0, 10000));  // the device sees the stop

  std::multiset<intptr_t> closed = {CClientCore::StreamKey(1001, 0)};
  for (int w = 1; w < 121; ++w) {
    ASSERT_EQ(core_->CloseVideo(w, -1, 0), 0);
    for (const Message& m : OfKind(Delivered(), platform::WM_STREAM_STATE)) {
      EXPECT_EQ(std::get<2>(m), 0);
      closed.insert(std::get<1>(m));
    }
  }
  EXPECT_EQ(closed, opened);
  for (devsim::DeviceServer* device : devices) {
    for (int c = 0; c < kChannelsShown; ++c) EXPECT_TRUE(device->live().WaitForViewers(c, 1, 0, 10000));
  }
  EXPECT_EQ(core_->RealPlayShare().ConnectionCount(), 0u);
  const int32_t port = core_->PlayPorts().OpenStreamPort(0, 0);
  EXPECT_EQ(port, 0);
  core_->PlayPorts().ClosePort(port);
}

}  // namespace
}  // namespace tavix
