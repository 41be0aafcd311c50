// Playback windows against a simulated recorder: opening by time, by file and from local
// files, the checks that keep a channel from playing twice, file lists and lost streams.
#include <algorithm>
#include <filesystem>

#include "PlaybackFixture.h"
#include "sim/devsim/SyntheticVideo.h"

namespace tavix::test {
namespace {

constexpr uint32_t kByTimeKb = 0x40000000u;
// Trace entries the recorder leaves for the two ways to open a playback; counting them before and
// after shows whether a request went out.
const std::string kPlayByTime = "request 194";
const std::string kPlayByFile = "request 203";

TEST_F(PlaybackCoreTest, ByTimeShowsPicturesAndProgress) {
  const NetSdkTime start = T(2012, 3, 5, 10, 0, 0);
  // The handle, port and record block are filled in by the time the open returns, so they are read
  // at once; pictures and progress come later and are waited for.
  ASSERT_EQ(core_->OpenPlaybackByTime(0, kDisplay, kDevice, 1, start, T(2012, 3, 5, 10, 9, 59)), 0);
  const SubWndInfo picture = Picture(0);
  EXPECT_EQ(picture.kind, kPictureNetPlayback);
  EXPECT_NE(picture.realPlayHandle, 0);
  EXPECT_GE(picture.port, CPlayPortPool::kFileModeFirstPort);
  EXPECT_EQ(picture.recordBlock.sizeKb, kByTimeKb);
  EXPECT_EQ(picture.recordBlock.recordType, 255);
  EXPECT_EQ(picture.playbackWindow, kDisplay);
  ASSERT_TRUE(pictures_.WaitFor(picture.port, 3));
  // The first picture carries exactly the requested start, 10:00:00, not the time of some earlier
  // key frame.
  EXPECT_EQ(pictures_.Of(picture.port).front().timestampMs, EpochMs(start));
  ASSERT_TRUE(WaitForWindow(0, [](const SubWndInfo& p) { return p.totalKb > 0 && p.doneKb > 0 && p.bytesFed > 0; }));
  int current = -1;
  std::vector<SubWndInfo> items;
  ASSERT_EQ(core_->GetPlaybackFileList(0, &current, items), 0);
  // A playback by time also makes a file list, with one entry at index 0 that holds the window's
  // own play handle.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(items[0].realPlayHandle, picture.realPlayHandle);
  const std::vector<Message> posted = Delivered();
  // Searches the messages instead of comparing the whole list, as login or opening may have posted
  // others.
  EXPECT_NE(std::find(posted.begin(), posted.end(), Message{platform::WM_VIDEO_STATE, 0, 257}), posted.end());

  EXPECT_EQ(core_->StopPlaybackWindow(0), 0);
  EXPECT_EQ(Picture(0).realPlayHandle, 0);
  EXPECT_EQ(Picture(0).port, -1);
  // Uses the copy taken before the stop, because the window's own record now says -1.
  EXPECT_FALSE(core_->PlayPorts().IsPortInUse(picture.port));
  // The recorder ends its stream on its own side, so the test gives it up to 5 s.
  EXPECT_TRUE(server_->recordings().WaitForRunningStreams(0, 5000));
}

// Each refusal comes before anything is asked of the device and leaves the window empty.
TEST_F(PlaybackCoreTest, ChannelPlayedDownloadedOrConvertedIsRefused) {
  // The hooks are set before any playback starts, as their contract says.
  CClientCore::ReplayDownloadHooks hooks;
  // Answers for channel 1 only when asked about running jobs, so the -205 cases also check the
  // argument the core passes.
  hooks.hasJobForChannel = [](int device, const NetSdkRecordFile& record, int runningOnly) {
    return device == kDevice && record.channel == 1 && runningOnly == 1 ? 1 : 0;
  };
  core_->SetReplayDownloadHooks(hooks);
  // Each channel now has one reason to be refused: 2 plays in window 0, 3 has a download slot and
  // 1 has a job in the hook.
  ASSERT_EQ(core_->OpenPlaybackByTime(0, kDisplay, kDevice, 2, T(2012, 3, 5, 10), T(2012, 3, 5, 11)), 0);
  PlaybackTestPeer::PushDownloadSlot(*core_, kDevice, 3, 77);
  NetSdkRecordFile record{};
  record.start = T(2012, 3, 5, 10);
  record.end = T(2012, 3, 5, 10, 10);
  // The reason decides the result, not the way of opening, so each channel appears twice with the
  // same error and state: channel 3 gives -202 and state 2 by time and by file.
  struct Case {
    int channel;
    int byTime;
    int expected;
    int state;
  } cases[] = {
      {2, 1, -201, 1}, {2, 0, -201, 1}, {3, 1, -202, 2}, {3, 0, -202, 2}, {1, 1, -205, 4}, {1, 0, -205, 4},
  };
  // Taken after window 0 opened, so its own request is part of the baseline and an equal count at
  // the end means the six refusals sent nothing.
  const size_t requests = TraceCount(kPlayByTime) + TraceCount(kPlayByFile);
  for (const Case& c : cases) {
    SCOPED_TRACE("channel " + std::to_string(c.channel) + (c.byTime ? " by time" : " by file"));
    record.channel = c.channel;
    const int result = c.byTime ? core_->OpenPlaybackByTime(3, kDisplay + 1, kDevice, c.channel, record.start, record.end)
                                : core_->OpenPlaybackByFile(3, kDisplay + 1, kDevice, record);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(Picture(3).realPlayHandle, 0);
    EXPECT_EQ(core_->GetChannelReplayState(kDevice, record), c.state);
    EXPECT_FALSE(core_->GetPlaybackErrorText(result).empty());
  }
  EXPECT_EQ(TraceCount(kPlayByTime) + TraceCount(kPlayByFile), requests);
  // Channel 0 has none of the three reasons. Channel 2 is busy on device 1001, yet free when asked
  // for 1002, so the check goes by device and channel together.
  record.channel = 0;
  EXPECT_EQ(core_->GetChannelReplayState(kDevice, record), 0);
  record.channel = 2;
  EXPECT_EQ(core_->GetChannelReplayState(kDevice + 1, record), 0);
  EXPECT_EQ(core_->GetPlaybackErrorText(-201), "Same Channel is In NetReplay");
  EXPECT_EQ(core_->GetPlaybackErrorText(-7), "");
}

TEST_F(PlaybackCoreTest, ListItemsPassAFailedNetworkOpenOn) {
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({60, 20, 16384}));
  // Two ten-second ranges a minute apart give two records, which the test later recognises by
  // their serial numbers.
  const NetSdkRecordFile first = FirstFile(0, T(2012, 3, 5, 8, 0, 0), T(2012, 3, 5, 8, 0, 10));
  const NetSdkRecordFile second = FirstFile(0, T(2012, 3, 5, 8, 1, 0), T(2012, 3, 5, 8, 1, 10));
  ASSERT_EQ(core_->PlayDeviceFiles(1, kDisplay, kDevice, {first, second}), 0);
  EXPECT_NE(Picture(1).realPlayHandle, 0);
  core_->StopPlaybackWindow(1);  // the list stays

  // Another window takes the channel: both list operations report it.
  ASSERT_EQ(core_->OpenPlaybackByTime(4, kDisplay + 1, kDevice, 0, T(2012, 3, 5, 9), T(2012, 3, 5, 10)), 0);
  EXPECT_EQ(core_->PlayNextListItem(1, kDisplay), -201);
  EXPECT_EQ(core_->PlayListItem(1, kDisplay, 0), -201);
  EXPECT_EQ(Picture(1).realPlayHandle, 0);
  core_->StopPlaybackWindow(4);

  EXPECT_EQ(core_->PlayListItem(1, kDisplay, 0), 0);  // 0, not the open's 1
  EXPECT_EQ(Picture(1).recordBlock.serial, first.serial);
  // From item 0 the next call moves to item 1. Another step, or index 2 in a list of two, returns
  // -1 and leaves the current index at 1.
  EXPECT_EQ(core_->PlayNextListItem(1, kDisplay), 0);
  EXPECT_EQ(Picture(1).recordBlock.serial, second.serial);
  EXPECT_EQ(core_->PlayNextListItem(1, kDisplay), -1);
  EXPECT_EQ(core_->PlayListItem(1, kDisplay, 2), -1);
  int current = -1;
  std::vector<SubWndInfo> items;
  ASSERT_EQ(core_->GetPlaybackFileList(1, &current, items), 0);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(items.size(), 2u);
}

// Three files cut from one stream at key frames, so each file's first picture names it.
TEST_F(PlaybackCoreTest, ThreeLocalFilesPlayInTurnThenTheListEnds) {
  devsim::SyntheticVideoOptions options;
  options.deviceName = "local";
  options.width = 176;
  options.height = 144;
  // Key frames come every 12 frames, so files of 24 frames start at frames 0, 24 and 48, each of
  // them a key frame.
  options.gop = 12;
  auto video = devsim::SyntheticVideo::Create(options);
  ASSERT_TRUE(video) << "no H.264 encoder";
  const std::filesystem::path dir = MakeTempDir("local");
  std::vector<std::string> paths;
  std::vector<uint32_t> firstNumbers;
  for (int file = 0; file < 3; ++file) {
    std::string bytes;
    for (int i = 0; i < 24; ++i) {
      devsim::SyntheticFrame frame;
      // Time runs on across the files at 83 ms a frame: file 1 starts 24 * 83 = 1992 ms after file
      // 0.
      ASSERT_TRUE(video->Encode(1330934400000 + (file * 24 + i) * 83, &frame));
      if (i == 0) {
        ASSERT_TRUE(frame.key);
        firstNumbers.push_back(frame.frameNumber);
      }
      bytes.append(reinterpret_cast<const char*>(frame.bytes.data()), frame.bytes.size());
    }
    paths.push_back((dir / ("part" + std::to_string(file) + ".tvr")).string());
    ASSERT_TRUE(WriteFile(paths.back(), bytes));
  }

  // Opening the list plays its first file at once, so the loop below asks for the next one only
  // from k = 1 on.
  ASSERT_EQ(core_->PlayLocalFiles(5, kDevice, 0, kDisplay + 2, paths), 0);
  for (size_t k = 0; k < paths.size(); ++k) {
    SCOPED_TRACE(paths[k]);
    if (k > 0) {
      EXPECT_EQ(core_->PlayNextListItem(5, kDisplay + 2), 0);
    }
    const SubWndInfo picture = Picture(5);
    EXPECT_EQ(picture.kind, kPictureLocalFile);
    EXPECT_STREQ(picture.recordPath, paths[k].c_str());
    // The size is in whole kilobytes, rounded down.
    EXPECT_EQ(picture.recordBlock.sizeKb, std::filesystem::file_size(paths[k]) / 1024);
    // The first picture of this file's frame numbers is its first frame.
    const uint32_t from = firstNumbers[k];
    // The port may still hold pictures of the file before, so the match admits just this file's 24
    // frame numbers.
    const auto shown = pictures_.WaitFirst(picture.port, [&](const PortPictures::Seen& s) {
      return s.frameNumber >= from && s.frameNumber < from + 24;
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->frameNumber, from);
    EXPECT_EQ(core_->IsPlaybackFileOpen(paths[k]), 1);
  }
  EXPECT_EQ(core_->PlayNextListItem(5, kDisplay + 2), -1);
  EXPECT_EQ(core_->IsPlaybackFileOpen(paths[0]), 1);  // still in the list
  EXPECT_EQ(core_->IsPlaybackFileOpen((dir / "other.tvr").string()), 0);

  // An empty list is no error: it stops the window, drops the old list with its open files and
  // leaves no reader behind.
  EXPECT_EQ(core_->PlayLocalFiles(5, kDevice, 0, kDisplay + 2, {}), 0);
  EXPECT_EQ(Picture(5).realPlayHandle, 0);
  EXPECT_EQ(core_->IsPlaybackFileOpen(paths[0]), 0);
  EXPECT_EQ(core_->Replay().LocalReaderCount(), 0u);
  EXPECT_EQ(core_->PlayLocalFiles(5, kDevice, 0, kDisplay + 2, {(dir / "missing.tvr").string()}), -1);
  EXPECT_EQ(core_->PlayLocalFiles(5, kDevice, 0, kDisplay + 2, {std::string(600, 'x')}), -1);
}

TEST_F(PlaybackCoreTest, DroppedPlaybackPostsItsStreamEvent) {
  // The core's stream-event entry for kind 3, as the SDK's callback reaches it.
  ASSERT_EQ(NetSdk_Ordinal157(
                [](int32_t kind, int32_t, int32_t handle, int32_t, intptr_t user) {
                  // Needs no capture, since the core arrives through the user value registered
                  // with the callback.
                  if (kind == 3) reinterpret_cast<CClientCore*>(user)->PostPlaybackStreamEvent(handle);
                },
                reinterpret_cast<intptr_t>(core_.get())),
            1);
  ASSERT_EQ(core_->OpenPlaybackByTime(6, kDisplay, kDevice, 2, T(2012, 3, 5, 10), T(2012, 3, 5, 11)), 0);
  // The stream must be delivering before its link is cut, or the test would not show a running
  // playback being lost.
  ASSERT_TRUE(pictures_.WaitFor(Picture(6).port, 1));
  server_->recordings().CutExtraLinksAfter(0);
  // The message names the stream as device * 10000 + channel, here 10010002, followed by the event
  // kind 3.
  EXPECT_TRUE(WaitForMessage({platform::WM_STREAM_EVENT, kDevice * 10000 + 2, 3}));
  // A handle that belongs to no playback is refused with -1.
  EXPECT_EQ(core_->PostPlaybackStreamEvent(12345), -1);
  // Takes the callback out again, because it holds a pointer to the core that TearDown destroys.
  NetSdk_Ordinal157(nullptr, 0);
}

TEST_F(PlaybackCoreTest, DeviceLogoutStopsOnlyItsRemotePlaybacks) {
  ASSERT_EQ(core_->OpenPlaybackByTime(0, kDisplay, kDevice, 0, T(2012, 3, 5, 10), T(2012, 3, 5, 11)), 0);
  ASSERT_EQ(core_->OpenPlaybackByTime(1, kDisplay + 1, kDevice, 1, T(2012, 3, 5, 10), T(2012, 3, 5, 11)), 0);
  SubWndInfo other;  // a local file of the same device
  other.kind = kPictureLocalFile;
  other.deviceId = kDevice;
  other.realPlayHandle = 99;
  PlaybackTestPeer::SetPicture(*core_, 2, other);
  // Handles what the two opens posted and throws it away, so the exact comparison below sees just
  // the messages of the stop.
  Delivered();
  messages_.clear();
  EXPECT_EQ(core_->StopDevicePlaybacks(kDevice), 0);
  EXPECT_EQ(Picture(0).realPlayHandle, 0);
  EXPECT_EQ(Picture(1).realPlayHandle, 0);
  EXPECT_EQ(Picture(2).realPlayHandle, 99);
  std::vector<SubWndInfo> items;
  core_->GetPlaybackFileList(0, nullptr, items);
  // Here the file list goes as well, whereas StopPlaybackWindow keeps it for playing on.
  EXPECT_TRUE(items.empty());
  // One message for each stopped window in window order, and none for window 2, whose local file
  // plays on.
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_VIDEO_STATE, 0, 257}, {platform::WM_VIDEO_STATE, 1, 257}}));
  EXPECT_TRUE(server_->recordings().WaitForRunningStreams(0, 5000));
  // Removes the made-up handle 99 before TearDown stops every window.
  PlaybackTestPeer::SetPicture(*core_, 2, SubWndInfo{});
}

}  // namespace
}  // namespace tavix::test

namespace tavix::test {
namespace {

// The local reader keeps offering blocks to a full port; destroying the core without a
// shutdown stops it before the windows and the port pool go (a sanitizer build sees a late
// callback).
TEST_F(PlaybackCoreTest, CoreDestroyedWhileALocalFilePlays) {
  const std::filesystem::path file = MakeTempDir("busy") / "busy.tvr";
  ASSERT_TRUE(WriteFile(file, std::string(2 * 1024 * 1024, '\0')));
  ASSERT_EQ(core_->OpenLocalPlayback(0, kDevice, 0, kDisplay, file.string()), 0);
  EXPECT_EQ(core_->Replay().LocalReaderCount(), 1u);
  // TearDown then finds no core and skips its stop calls and Shutdown, so the destructor alone has
  // to end the reader.
  core_.reset();
  SUCCEED();
}

}  // namespace
}  // namespace tavix::test
