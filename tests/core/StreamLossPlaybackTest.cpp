// Lost network playbacks and downloads, over a core with a simulated recorder.
#include <algorithm>

#include "tests/core/PlaybackFixture.h"

namespace tavix {
namespace stream_loss_playback_test {
namespace {

using test::Message;

// Reports lost streams to the core through HandleStreamEvent and checks that only the matching
// playback window or download reacts. The tests place pictures, file lists and download slots
// directly through PlaybackTestPeer, then read the state back through the core. OfKind narrows the
// delivered messages to one kind and keeps their order.
std::vector<Message> OfKind(const std::vector<Message>& messages, uint32_t kind) {
  std::vector<Message> out;
  for (const Message& m : messages) {
    if (std::get<0>(m) == kind) out.push_back(m);
  }
  return out;
}

using StreamLossPlaybackTest = test::PlaybackCoreTest;

TEST_F(StreamLossPlaybackTest, LostPlaybackStopsTheWindowThatPlaysItAndEmptiesItsList) {
  // Both windows play the same device, window 7 on channel 2 and window 8 on channel 3, so only
  // the channel tells them apart.
  for (int w : {7, 8}) {
    SubWndInfo playing;
    playing.kind = kPictureNetPlayback;
    playing.deviceId = 1001;
    playing.recordBlock.channel = w == 7 ? 2 : 3;
    playing.realPlayHandle = 500 + w;
    PlaybackTestPeer::SetPicture(*core_, w, playing);
    PlaybackFileList* list = core_->PlaybackFiles(w);
    ASSERT_NE(list, nullptr);
    // Held to the end of this loop pass, so the list is unlocked again before the core handles the
    // event.
    CScopedLock lock(list->lock);
    list->items.assign(2, playing);
  }
  EXPECT_EQ(core_->HandleStreamEvent(3, 1001, 2), 0);
  const std::vector<Message> states = OfKind(Delivered(), platform::WM_VIDEO_STATE);
  EXPECT_EQ(std::count(states.begin(), states.end(), Message{platform::WM_VIDEO_STATE, 7, 257}), 1);
  EXPECT_EQ(std::count(states.begin(), states.end(), Message{platform::WM_VIDEO_STATE, 8, 257}), 0);
  int current = 0;
  std::vector<SubWndInfo> items;
  core_->GetPlaybackFileList(7, &current, items);
  EXPECT_TRUE(items.empty());
  VideoWndInfo window;
  ASSERT_EQ(core_->GetPlaybackWindowInfo(7, window), 0);
  EXPECT_FALSE(window.pictures[0].HasStream());
  core_->GetPlaybackFileList(8, &current, items);
  EXPECT_EQ(items.size(), 2u);
  ASSERT_EQ(core_->GetPlaybackWindowInfo(8, window), 0);
  EXPECT_TRUE(window.pictures[0].HasStream());
}

TEST_F(StreamLossPlaybackTest, LostDownloadIsRequeuedWithoutItsHandle) {
  // The first slot is the active one, with handle 66; the second waits with handle 0.
  PlaybackTestPeer::PushDownloadSlot(*core_, 1001, 2, 66);
  PlaybackTestPeer::PushDownloadSlot(*core_, 1001, 3, 0);
  EXPECT_EQ(core_->HandleStreamEvent(4, 1001, 3), 0);  // not the active slot's channel
  EXPECT_EQ(PlaybackTestPeer::DownloadSlot(*core_).pictures[0].realPlayHandle, 66);
  EXPECT_EQ(core_->HandleStreamEvent(4, 1002, 2), 0);  // another device
  EXPECT_EQ(PlaybackTestPeer::DownloadSlot(*core_).pictures[0].realPlayHandle, 66);
  // Device and channel now both match the active slot, so it moves behind the waiting one and the
  // channel order turns from 2, 3 into 3, 2.
  EXPECT_EQ(core_->HandleStreamEvent(4, 1001, 2), 0);
  std::vector<VideoWndInfo> queue;
  core_->GetDownloadSlots(queue);
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[0].pictures[0].recordBlock.channel, 3);
  EXPECT_EQ(queue[1].pictures[0].recordBlock.channel, 2);
  EXPECT_EQ(queue[1].pictures[0].realPlayHandle, 0);
}

}  // namespace
}  // namespace stream_loss_playback_test
}  // namespace tavix
