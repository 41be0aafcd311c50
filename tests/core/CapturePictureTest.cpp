// Pictures of main, playback and alarm-link windows: a play port of the core's pool that
// decoded a real stream is saved as BMP or JPEG, with its index row.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "CoreFilesSupport.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sim/devsim/SyntheticVideo.h"

namespace tavix::test {
namespace {

// Counts decoded frames under a mutex, so that the test thread can sleep until the decoder has
// delivered one.
class FrameCounter : public playsdk::VideoSurface {
 public:
  void FrameReady(int32_t port) override {
    playsdk::TakeFrame(port);
    std::lock_guard lock(mutex_);
    ++frames_;
    changed_.notify_all();
  }
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    // The predicate also covers frames that came before the wait began; after 20 seconds without
    // enough frames the result is false.
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return frames_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int frames_ = 0;
};

// Encodes frames 40 ms apart, which is 25 per second, into one run of bytes. An encoder that can't
// be created or a frame that fails gives an empty string, which SetUp reports as a failure.
std::string EncodedClip(int frames) {
  devsim::SyntheticVideoOptions options;
  options.deviceName = "cap";
  options.width = 352;
  options.height = 288;
  options.gop = 12;
  auto video = devsim::SyntheticVideo::Create(options);
  if (!video) return {};
  std::string bytes;
  for (int i = 0; i < frames; ++i) {
    devsim::SyntheticFrame frame;
    if (!video->Encode(1781518830000 + i * 40, &frame)) return {};
    bytes.append(reinterpret_cast<const char*>(frame.bytes.data()), frame.bytes.size());
  }
  return bytes;
}

class CapturePictureTest : public CoreFilesTest {
 protected:
  void SetUp() override {
    CoreFilesTest::SetUp();
    MakeCore();
    AddDevice(1001, 77);
    clip_ = EncodedClip(24);
    ASSERT_FALSE(clip_.empty()) << "no H.264 encoder";
    // The surface has to be registered before a port is opened for its window and data flows, or
    // the first frame could pass uncounted.
    ASSERT_TRUE(playsdk::RegisterSurface(kWindow, &surface_));
    port_ = core_->PlayPorts().OpenStreamPort(kWindow, 0);
    ASSERT_GE(port_, 0);
    ASSERT_NE(core_->PlayPorts().InputData(port_, reinterpret_cast<const uint8_t*>(clip_.data()),
                                           static_cast<int32_t>(clip_.size())),
              0);
    // A capture needs a decoded picture in the port, so no test body starts before one frame has
    // arrived.
    ASSERT_TRUE(surface_.WaitFor(1));
  }
  void TearDown() override {
    // Closes the port while core and surface still exist, so that no frame reaches a surface that
    // is gone. This also runs when SetUp failed early, and then port_ is still -1.
    if (port_ >= 0) core_->PlayPorts().ClosePort(port_);
    playsdk::UnregisterSurface(kWindow);
    CoreFilesTest::TearDown();
  }
  // Makes a picture look as if it were playing: any non-zero play handle will do, while the port
  // is the real one holding the decoded clip.
  void Show(SubWndInfo& p, int kind, int channel) {
    p.kind = kind;
    p.deviceId = 1001;
    p.channel = channel;
    p.realPlayHandle = 5;
    p.port = port_;
  }

  static constexpr intptr_t kWindow = 0x7a11;
  FrameCounter surface_;
  std::string clip_;
  int32_t port_ = -1;
};

TEST_F(CapturePictureTest, PicturesAreSavedInTheConfiguredFormatWithTheirRows) {
  const struct {
    const char* name;
    int style;
    const char* extension;
    // The first bytes of the file: BM opens a BMP and FF D8 opens a JPEG, so the content is
    // checked and not just the extension.
    std::string magic;
    int table;  // 0 main, 1 playback, 2 alarm-link
    int kind;
    int channel;
    // Usually the picture's own channel, but a multi-picture view is indexed differently: 4001 is
    // stored as 1000.
    int rowChannel;
  } cases[] = {
      {"main BMP", 0, ".bmp", "BM", 0, kPictureLive, 2, 2},
      {"main JPEG", 1, ".jpg", "\xFF\xD8", 0, kPictureLive, 3, 3},
      {"main multi-picture view", 1, ".jpg", "\xFF\xD8", 0, kPictureMultiView, 4001, 1000},
      {"playback", 0, ".bmp", "BM", 1, kPictureNetPlayback, 1, 1},
      {"alarm-link", 1, ".jpg", "\xFF\xD8", 2, kPictureMultiView, 4001, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Style and file name rule are separate settings, so both are changed together to keep content
    // and extension in step.
    config_->Tavix_PicutureSaveStyle = c.style;
    config_->CapturePicFileNameRule = std::string("{DEVID}_{CHNIDX}_{RECTYPE}") + c.extension;
    std::string path;
    if (c.table == 0) {
      Show(DownloadsTestAccess::Main(*core_, 7).pictures[0], c.kind, c.channel);
      path = core_->CapturePicture(7);
    } else if (c.table == 1) {
      Show(DownloadsTestAccess::Playback(*core_, 2).pictures[0], c.kind, c.channel);
      path = core_->CapturePlaybackPicture(2);
    } else {
      Show(DownloadsTestAccess::Alarm(*core_, 1).pictures[0], c.kind, c.channel);
      path = core_->CaptureAlarmWindowPicture(1);
    }
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).extension(), c.extension);
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // path begins with the device's own folder.
    EXPECT_EQ(path.rfind(picDir_ + "/1001/", 0), 0u) << path;
    const std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic);
    const RecordFileRow row = Rows().back();
    EXPECT_EQ(row.filePath, path);
    EXPECT_EQ(row.fileType, 1);
    EXPECT_EQ(row.type, 0);
    EXPECT_EQ(row.deviceId, 1001);
    EXPECT_EQ(row.channelIndex, c.rowChannel);
    // Whole kilobytes, rounded down: a file of 2047 bytes would count as 1.
    EXPECT_EQ(row.fileLengthKb, static_cast<int32_t>(bytes.size() / 1024));
    EXPECT_EQ(row.startTime.size(), 19u);
    // A still picture has no length, so start, end and update time are the same.
    EXPECT_EQ(row.startTime, row.endTime);
    EXPECT_EQ(row.startTime, row.updateTime);
  }
  EXPECT_EQ(Rows().size(), std::size(cases));
}

TEST_F(CapturePictureTest, WindowsWithoutOnePlayingPictureGiveNoPicture) {
  config_->CapturePicFileNameRule = "{DEVID}_{CHNIDX}.bmp";
  VideoWndInfo& split = DownloadsTestAccess::Main(*core_, 0);
  Show(split.pictures[0], kPictureLive, 0);
  // With four pictures in the window there is no single one to save, even though the first is
  // playing.
  split.pictureCount = 4;
  EXPECT_EQ(core_->CapturePicture(0), "");
  SubWndInfo& idle = DownloadsTestAccess::Main(*core_, 1).pictures[0];
  Show(idle, kPictureLive, 0);
  idle.realPlayHandle = 0;
  EXPECT_EQ(core_->CapturePicture(1), "");
  EXPECT_EQ(core_->CapturePicture(-1), "");
  EXPECT_EQ(core_->CapturePicture(core_->WindowCount()), "");
  EXPECT_EQ(core_->CapturePlaybackPicture(16), "");
  EXPECT_EQ(core_->CaptureAlarmWindowPicture(core_->AlarmWindowCount()), "");
  SubWndInfo& unknownPort = DownloadsTestAccess::Main(*core_, 2).pictures[0];
  Show(unknownPort, kPictureLive, 0);
  unknownPort.port = 499;  // never opened: nothing decoded
  EXPECT_EQ(core_->CapturePicture(2), "");
  EXPECT_TRUE(Rows().empty());
  // A refused capture must leave no file behind either, so the picture folder is searched as well
  // as the row list.
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(picDir_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 0u);
}

TEST_F(CapturePictureTest, AFailedRowKeepsThePictureAndLogsItsPath) {
  config_->CapturePicFileNameRule = "{DEVID}_{CHNIDX}.bmp";
  Show(DownloadsTestAccess::Main(*core_, 0).pictures[0], kPictureLive, 0);
  // The folder does not exist, so the row can't be stored while the picture itself is still
  // written. The caller gets an empty path, and the log is where the kept file can be found.
  core_->RecordList().Open(root_ + "/missing/folder/RecordList.db");
  LogLines log;
  EXPECT_EQ(core_->CapturePicture(0), "");
  size_t kept = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(picDir_)) {
    if (!entry.is_regular_file()) continue;
    ++kept;
    EXPECT_TRUE(log.Contains(entry.path().string()));
  }
  EXPECT_EQ(kept, 1u);
}

}  // namespace
}  // namespace tavix::test
