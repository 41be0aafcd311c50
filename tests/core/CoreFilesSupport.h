/*
 * Builds a client core over temporary folders, with fakes that tests steer in place of the disk
 * and the download queue. SetUp prepares the configuration, the folders and a drive with room; the
 * test then calls MakeCore, and only after that can it use AddDevice, Rows or queue_. The core
 * reads free space through disk_ and hands jobs to the recording queue, so a test sets numbers
 * before an action and reads the recorded jobs and calls after it.
 */
#pragma once
// A client core over a program folder of its own with recording and picture folders, a
// disk-space provider and a download queue that tests control, and the window tables
// within reach (DownloadsTestAccess).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/Log.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {

// The references point into the core's own tables, so a test can plant window state through them,
// and they dangle once the core is destroyed. The index is cast without a range check, so a
// negative one turns into a huge index.
struct DownloadsTestAccess {
  static VideoWndInfo& Main(CClientCore& core, int i) { return core.mainWindows_[static_cast<size_t>(i)]; }
  static VideoWndInfo& Playback(CClientCore& core, int i) {
    return core.playback_.windows_[static_cast<size_t>(i)];
  }
  static VideoWndInfo& Alarm(CClientCore& core, int i) { return core.alarmWindows_[static_cast<size_t>(i)]; }
  static PlaybackFileList& FileList(CClientCore& core, int i) {
    return core.playback_.fileLists_[static_cast<size_t>(i)];
  }
};

namespace test {

// Folders map to drives by their longest registered prefix; each drive has a free size.
class FakeDiskSpace : public IDiskSpaceProvider {
 public:
  void Map(const std::string& folder, const std::string& drive) { folders_[folder] = drive; }
  void SetFreeMb(const std::string& drive, uint64_t mb) { freeMb_[drive] = mb; }
  uint64_t FreeBytes(const std::string& path) override {
    const std::string drive = Drive(path);
    // A path under no registered folder has 0 bytes free, and so has a drive without a size,
    // because operator[] inserts 0. With 10000 MB set the result is 10485760000 bytes.
    return drive.empty() ? 0 : freeMb_[drive] * 1048576;
  }
  std::string Drive(const std::string& path) override {
    std::string best, drive;
    for (const auto& [folder, d] : folders_) {
      // This compares text without looking for a folder boundary, so "/a/rec" also matches
      // "/a/record/x". The size test makes the longest prefix win in whatever order the map is
      // walked.
      if (path.compare(0, folder.size(), folder) == 0 && folder.size() > best.size()) {
        best = folder;
        drive = d;
      }
    }
    return drive;
  }

 private:
  std::map<std::string, std::string> folders_;
  std::map<std::string, uint64_t> freeMb_;
};

class RecordingDownloadQueue : public CDownloadQueue {
 public:
  int32_t AddJob(const DownloadJob& job) override {
    jobs.push_back(job);
    return 0;
  }
  int32_t HasJobForChannel(int32_t deviceId, const NetSdkRecordFile& record, int32_t runningOnly) override {
    // Device 1001, channel 2 and runningOnly 1 are recorded as "channel 1001/2/1".
    calls.push_back("channel " + std::to_string(deviceId) + "/" + std::to_string(record.channel) + "/" +
                    std::to_string(runningOnly));
    // Only the channel is compared, so a busy channel is busy on every device.
    return busyChannel == record.channel ? 1 : 0;
  }
  int32_t HasJobForFile(const std::string& path) override { return path == convertingFile ? 1 : 0; }
  int32_t OnDownloadData(int32_t, const uint8_t*, uint32_t) override { return -1; }
  void OnDownloadPos(int32_t, uint32_t, uint32_t) override {}
  void CancelAll() override { calls.push_back("cancel all"); }

  std::vector<DownloadJob> jobs;
  std::vector<std::string> calls;
  int busyChannel = -1;
  std::string convertingFile;
};

// Collects log lines while alive.
class LogLines {
 public:
  LogLines() {
    // The sink holds this, so the object has to stay where it was built. Nested collectors must
    // end in reverse order, or one puts back a sink whose owner is gone.
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) { lines_.push_back(line); });
  }
  ~LogLines() { platform::SetLogSink(previous_); }
  bool Contains(const std::string& text) const {
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  platform::LogSink previous_;
  std::vector<std::string> lines_;
};

inline NetSdkTime At(int y, int mo, int d, int h, int mi, int s) { return NetSdkTime{y, mo, d, h, mi, s}; }

class CoreFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = MakeProgramFolder();
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    // FakeDiskSpace matches paths as text, so symbolic links in the temporary path are resolved
    // first; a path spelled in another way would find no drive.
    root_ = std::filesystem::canonical(MakeTempDir("files")).string();
    recDir_ = root_ + "/rec";
    picDir_ = root_ + "/pic";
    std::filesystem::create_directories(recDir_);
    std::filesystem::create_directories(picDir_);
    config_->RecordDefalutDir = recDir_;
    config_->CapturePicDefalutDir = picDir_;
    config_->DriveFreeSpaceLimit = 500;
    // One entry serves both folders, as recDir_ and picDir_ begin with root_.
    disk_.Map(root_, "C");
    disk_.SetFreeMb("C", 10000);
  }
  void TearDown() override {
    // The core was built on *config_, so it has to go before the configuration does.
    core_.reset();
    config_.reset();
  }

  // A core with the quiet SDK (or the real one) and a device 1001 "Gate".
  void MakeCore(bool realSdk = false) {
    CoreParts parts;
    if (!realSdk) parts.netSdk = &QuietSdkApi();
    parts.proxy = &QuietProxyApi();
    parts.vorn = &QuietVornApi();
    auto queue = std::make_unique<RecordingDownloadQueue>();
    // Taken before the move, which empties the unique_ptr. From then on the core's parts own the
    // queue, and queue_ is good only as long as they keep it.
    queue_ = queue.get();
    parts.downloadQueue = std::move(queue);
    parts.diskSpace = &disk_;
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
  }
  void AddDevice(int id, int32_t loginHandle) {
    DeviceInfo d;
    d.id = id;
    SetText(d.title, "Gate");
    SetText(d.ip, "127.0.0.1");
    d.channelCount = 4;
    // Handle 0 adds the device as logged out, any other value as logged in.
    d.loggedIn = loginHandle != 0 ? 1 : 0;
    d.loginHandle = loginHandle;
    for (int c = 0; c < 4; ++c) SetText(d.channels[c].name, "Cam" + std::to_string(c + 1));
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(core_->Devices().AddDevice(d), 0);
  }
  std::vector<RecordFileRow> Rows() {
    std::vector<RecordFileRow> rows;
    core_->RecordList().QueryPage(rows, -1, "");
    return rows;
  }

  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::string root_, recDir_, picDir_;
  FakeDiskSpace disk_;
  RecordingDownloadQueue* queue_ = nullptr;
  // Declared after disk_ and config_, so it is also destroyed before them if TearDown did not run.
  std::unique_ptr<CClientCore> core_;
};

}  // namespace test
}  // namespace tavix
