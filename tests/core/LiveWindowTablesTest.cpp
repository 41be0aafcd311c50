// The window tables: bounds, swaps that move the video, sound switched off everywhere,
// the copied-video-info entries and the window count in use.
#include "tests/core/NullCoreParts.h"
#include "tests/support/LiveCoreFixture.h"

namespace tavix {
namespace {

// A decode-card manager that records what the core asks of it.
class RecordingDecodeCards : public test::NoDecodeCards {
 public:
  // The manager is moved into the core's parts, out of the test's reach, so the calls are written
  // to a list that belongs to the test.
  explicit RecordingDecodeCards(std::vector<std::string>* calls) : calls_(calls) {}
  void StopAudioPreview() override { calls_->push_back("StopAudioPreview"); }
  void StartAudioPreview(int handle) override { calls_->push_back("StartAudioPreview " + std::to_string(handle)); }

 private:
  std::vector<std::string>* calls_;
};

class LiveWindowTablesTest : public test::LiveCoreFixture {
 protected:
  std::vector<std::string> cardCalls_;
};

TEST_F(LiveWindowTablesTest, BadIndexesAndTheTablesInUse) {
  MakeCore(49);
  VideoWndInfo info;
  EXPECT_EQ(core_->WindowCount(), 49);
  EXPECT_EQ(core_->GetWindowInfo(48, info), 0);
  EXPECT_EQ(core_->GetWindowInfo(49, info), -1);
  EXPECT_EQ(core_->GetWindowInfo(-1, info), -1);
  // The alarm table has its own size, so its count serves as the first index past the end. The
  // e-map table below has a single window, 0.
  EXPECT_EQ(core_->GetAlarmWindowInfo(core_->AlarmWindowCount(), info), -1);
  EXPECT_EQ(core_->GetEmapWindowInfo(0, info), 0);
  EXPECT_EQ(core_->GetEmapWindowInfo(1, info), -1);
  // The result tells which index was bad: -1 for the first, -2 for the second. The third argument
  // picks the table, and in table 1 index 16 is already out of range.
  EXPECT_EQ(core_->SwapWindows(49, 0, 0), -1);
  EXPECT_EQ(core_->SwapWindows(0, 49, 0), -2);
  EXPECT_EQ(core_->SwapWindows(0, 16, 1), -2);
  EXPECT_EQ(core_->SwapWindows(0, 99, 2), 0);  // another table: nothing
  EXPECT_EQ(core_->GetWindowVideoState(49), -1);
  EXPECT_EQ(core_->CloseVideo(49, -1, 0), -1);
  EXPECT_EQ(core_->CloseVideo(0, 16, 0), -1);
  // The window index is checked ahead of the login: device 1001 is not logged in here either, yet
  // with a valid window the same request further down gives 0.
  EXPECT_EQ(core_->OpenVideo(1001, 0, 49, 0, nullptr, 0), -1);
  EXPECT_EQ(core_->SetWindowPictureQuality(49, 1), -1);
  EXPECT_EQ(core_->SetWindowFluency(-1, 1), -1);
  EXPECT_EQ(core_->GetWindowFrameRate(0), -1);  // nothing shown
  EXPECT_EQ(core_->FindFreeAlarmWindow(), 0);
  // A device that is not logged in: the window is freed, nothing opens.
  EXPECT_EQ(core_->OpenVideo(1001, 0, 0, 0, nullptr, 0), 0);
  // A result of 0 does not mean that video runs; the window state has to be asked for that.
  EXPECT_EQ(core_->GetWindowVideoState(0), kPictureEmpty);
  std::vector<int32_t> rates;
  EXPECT_EQ(core_->GetWindowBitRates(rates), 0);
  EXPECT_EQ(rates, std::vector<int32_t>(49, -1));
}

TEST_F(LiveWindowTablesTest, SwapMovesTheVideoAndRoutingFollowsIt) {
  MakeCore();
  devsim::DeviceServer& dev = StartDevice(4);
  AddLoggedIn(dev, 1001);
  const intptr_t surface = Surface(3);
  ASSERT_EQ(core_->OpenVideo(1001, 1, 3, surface, nullptr, 0), 0);
  ASSERT_EQ(core_->SwapWindows(3, 7, 0), 0);
  EXPECT_EQ(Window(3).pictures[0].kind, kPictureEmpty);
  EXPECT_EQ(Window(7).pictures[0].channel, 1);
  EXPECT_EQ(core_->GetWindowVideoState(7), kPictureLive);
  // The surface was given to window 3, and the video keeps drawing on it after moving to entry 7.
  // New frames show that the stream is still routed to the moved port.
  const size_t seen = SurfaceOf(surface).Frames();
  EXPECT_TRUE(SurfaceOf(surface).WaitForFrames(seen + 2));  // the port still gets the stream
  std::vector<SubWndInfo> showing;
  // Channel -1 matches any channel of the device, whereas the search for channel 2 below finds
  // nothing.
  EXPECT_EQ(core_->FindWindowsShowing(showing, 1001, -1), 0);
  ASSERT_EQ(showing.size(), 1u);
  EXPECT_EQ(showing[0].channel, 1);
  showing.clear();
  core_->FindWindowsShowing(showing, 1001, 2);
  EXPECT_TRUE(showing.empty());

  Delivered();
  core_->AnnounceOpenStreams();
  // The key is made of device and channel, not of the window, so the swap leaves it at 1001 *
  // 10000 + 1 = 10010001.
  EXPECT_EQ(Delivered(), (std::vector<test::Message>{{platform::WM_STREAM_STATE, 10010001, 1}}));
}

TEST_F(LiveWindowTablesTest, SoundOffEverywhereReachesTheDecodeCard) {
  CoreParts parts;
  parts.decodeCards = std::make_unique<RecordingDecodeCards>(&cardCalls_);
  MakeCore(36, std::move(parts));
  // Window -1 means all windows. Switching sound on for all does nothing, though it returns 0;
  // switching it off also ends the decode card's preview.
  EXPECT_EQ(core_->SetWindowSound(-1, 1), 0);
  EXPECT_TRUE(cardCalls_.empty());
  EXPECT_EQ(core_->SetWindowSound(-1, 0), 0);
  EXPECT_EQ(cardCalls_, (std::vector<std::string>{"StopAudioPreview"}));
  EXPECT_EQ(core_->SetWindowSound(0, 1), 1);  // no picture with a stream
  EXPECT_EQ(core_->SetWindowSound(36, 1), -1);
}

TEST_F(LiveWindowTablesTest, CopiedVideoEntriesByKind) {
  MakeCore(36);
  struct Case {
    int32_t device;
    int32_t channel;
    // Kind 0 takes channel 999 but not 1000, and kind 1 takes 1001 but not 1000, so 1000 fits
    // neither. Kind -1 takes channel 0 but not -1. Kind 7 gives 1 even for device 0.
    int kind;
    int usable;
  } cases[] = {
      {5, 1000, 0, 0}, {5, 1000, 1, 0}, {5, 999, 0, 1}, {5, 1001, 1, 1}, {0, 3, 0, 0},
      {5, 0, -1, 1},   {5, -1, -1, 0},  {0, 0, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.device) + "/" + std::to_string(c.channel) + " kind " + std::to_string(c.kind));
    // Empties what the previous case stored, so that the head alone decides the answer.
    core_->SetCopiedVideoInfo(CopiedVideoInfo{});
    core_->SetCopiedVideoHead(c.device, c.channel);
    EXPECT_EQ(core_->CopiedVideoHasEntry(c.kind), c.usable);
    // The same entry counts among the windows in use, not beyond them.
    CopiedVideoInfo info;
    // With 36 windows, 35 is the last entry looked at. Entry 36 exists in the array but lies
    // beyond the windows in use, so the same values there do not count.
    info.entries[35] = {c.device, c.channel};
    core_->SetCopiedVideoInfo(info);
    EXPECT_EQ(core_->CopiedVideoHasEntry(c.kind), c.kind == 7 ? 1 : c.usable);
    info.entries[35] = {};
    info.entries[36] = {c.device, c.channel};
    core_->SetCopiedVideoInfo(info);
    EXPECT_EQ(core_->CopiedVideoHasEntry(c.kind), c.kind == 7 ? 1 : 0);
  }
  CopiedVideoEntry head;
  core_->SetCopiedVideoHead(12, 3);
  // The head is written through the pointer passed in, and that same pointer comes back as the
  // result.
  EXPECT_EQ(core_->GetCopiedVideoInfo(&head), &head);
  EXPECT_EQ(head.deviceId, 12);
  EXPECT_EQ(head.channel, 3);
}

}  // namespace
}  // namespace tavix
