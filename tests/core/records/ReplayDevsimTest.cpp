// The replay manager against a simulated device on loopback: playback by time and by
// file, seeks, downloads into files that the local reader then replays, record queries.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LocalSink.h"
#include "core/records/CReplayManager.h"
#include "platform/CivilTime.h"
#include "sdk/devproto/StreamFrame.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/support/NetSdkRecorder.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {
namespace {

NetSdkTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return NetSdkTime{y, mo, d, h, mi, s}; }

int64_t EpochMs(const NetSdkTime& t) {
  // The fields are read as local time. The seconds are widened to 64 bits before the
  // multiplication, because a date in 2012 in milliseconds does not fit 32 bits.
  return static_cast<int64_t>(platform::LocalCivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second})) * 1000;
}

// The client core's side: stream bytes cut into frames, and progress, per handle.
class CoreSide {
 public:
  // Blocks may end anywhere, so a frame can be split between two calls. New bytes join pending,
  // whole frames are cut off its front, and the unfinished rest waits for the next block.
  static int32_t OnData(int32_t handle, int32_t, const uint8_t* data, uint32_t length, intptr_t user) {
    auto* self = reinterpret_cast<CoreSide*>(user);
    std::lock_guard<std::mutex> lock(self->mutex_);
    Stream& s = self->streams_[handle];
    s.pending.insert(s.pending.end(), data, data + length);
    size_t at = 0;
    while (true) {
      at = devproto::FindFrameStart(s.pending.data(), s.pending.size(), at);
      if (at + devproto::kFrameHeaderSize > s.pending.size()) break;
      auto header = devproto::DecodeFrameHeader(s.pending.data() + at, s.pending.size() - at);
      // A payload that has not fully arrived ends the loop with at still on the frame's start, so
      // the erase below keeps its header and the next call reads it again.
      if (!header || at + devproto::kFrameHeaderSize + header->payloadLength > s.pending.size()) break;
      s.frames.push_back(*header);
      at += devproto::kFrameHeaderSize + header->payloadLength;
    }
    s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(at));
    self->changed_.notify_all();
    return 1;
  }
  // The two progress callbacks have different signatures, so each adds a kind text. A test can
  // then tell which of them served a handle.
  static void OnFilePos(int32_t handle, uint32_t total, uint32_t done, intptr_t user) {
    reinterpret_cast<CoreSide*>(user)->AddProgress(handle, total, done, "file");
  }
  static void OnTimePos(int32_t handle, uint32_t total, uint32_t done, int32_t, const NetSdkRecordFile*,
                        intptr_t user) {
    reinterpret_cast<CoreSide*>(user)->AddProgress(handle, total, done, "time");
  }

  // One object serves as user value for all three callbacks, so it must stay in place for as long
  // as the manager lives.
  CReplayManager::Callbacks Callbacks() {
    CReplayManager::Callbacks callbacks;
    callbacks.filePos = &CoreSide::OnFilePos;
    callbacks.filePosUser = reinterpret_cast<intptr_t>(this);
    callbacks.timePos = &CoreSide::OnTimePos;
    callbacks.timePosUser = reinterpret_cast<intptr_t>(this);
    callbacks.data = &CoreSide::OnData;
    callbacks.dataUser = reinterpret_cast<intptr_t>(this);
    return callbacks;
  }

  bool WaitFrames(int32_t handle, const std::function<bool(const std::vector<devproto::FrameHeader>&)>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition runs while mutex_ is held, so it may look only at the vector it is given;
    // calling frames() from it would lock the same mutex twice.
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return done(streams_[handle].frames); });
  }
  bool WaitEnd(int32_t handle) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      const auto& p = streams_[handle].progress;
      // The stream has ended when the latest report has 0xFFFFFFFF as its done value. The list is
      // tested for being empty first, since back() on an empty vector is undefined.
      return !p.empty() && p.back().second == 0xFFFFFFFFu;
    });
  }
  std::vector<devproto::FrameHeader> frames(int32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return streams_[handle].frames;
  }
  std::vector<std::string> progressKinds(int32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return streams_[handle].kinds;
  }

 private:
  struct Stream {
    std::vector<uint8_t> pending;
    std::vector<devproto::FrameHeader> frames;
    std::vector<std::pair<uint32_t, uint32_t>> progress;  // total, done
    std::vector<std::string> kinds;
  };
  void AddProgress(int32_t handle, uint32_t total, uint32_t done, const char* kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_[handle].progress.emplace_back(total, done);
    // Only a change of kind is stored: a hundred file reports leave the single entry "file", so a
    // test can compare with a list of one, however many reports came.
    if (streams_[handle].kinds.empty() || streams_[handle].kinds.back() != kind) streams_[handle].kinds.push_back(kind);
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int32_t, Stream> streams_;  // guarded by mutex_
};

class ReplayDevsim : public ::testing::Test {
 protected:
  // The order matters: the login needs a running server, whose port is known only from the server
  // object, and the manager's calls need the login.
  void SetUp() override {
    devsim::DeviceProfile profile;
    profile.channels = 4;
    profile.user = "admin";
    profile.password = "12345";
    server_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());
    devsim::SyntheticVideoOptions video;
    // The numbers in the tests follow from these: 12 frames a second with a key frame every 24 put
    // key frames 2 seconds apart, and 256 kilobits a second are 32 KB a second.
    video.width = 352;
    video.height = 288;
    video.fps = 12;
    video.gop = 24;
    video.bitRateKbps = 256;
    server_->recordings().SetVideo(video);
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    login_ = NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "12345", 0, nullptr, nullptr, nullptr);
    ASSERT_GT(login_, 0);
    manager_ = std::make_unique<CReplayManager>(core_.Callbacks());
    manager_->SetWaitTimes({kDeviceWaitMs, 0, 0, 0, 0});
  }
  void TearDown() override {
    // Taken down in reverse: the manager uses the SDK and the SDK talks to the server, so each
    // goes before the thing it depends on.
    manager_.reset();
    NetSdk_Cleanup();
    server_->Stop();
  }

  NetSdkRecordFile FirstFile(int channel, const NetSdkTime& start, const NetSdkTime& end) {
    // Zeroed, so a query that finds nothing gives the caller an empty record after the failed
    // check and not random memory. The size is passed in bytes, not in records.
    NetSdkRecordFile files[4] = {};
    int32_t count = 0;
    EXPECT_EQ(manager_->QueryRecordFiles(0, login_, channel, &start, &end, "", files, sizeof files, &count), 0);
    EXPECT_GE(count, 1);
    return files[0];
  }

  std::unique_ptr<devsim::DeviceServer> server_;
  int32_t login_ = 0;
  CoreSide core_;
  std::unique_ptr<CReplayManager> manager_;
};

TEST_F(ReplayDevsim, PlaybackByTimeReachesTheDataCallbackAndSeeksByTime) {
  const NetSdkTime start = T(2012, 3, 5, 10, 0, 0), end = T(2012, 3, 5, 10, 9, 59);
  const int32_t handle = manager_->StreamByTime(login_, 0, &start, &end);
  ASSERT_GT(handle, 0) << NetSdk_GetLastError();
  EXPECT_GE(handle, 1 << 20) << "network handles lie above every local handle";
  ASSERT_TRUE(core_.WaitFrames(handle, [](const auto& f) { return !f.empty(); }));
  EXPECT_EQ(core_.frames(handle).front().timestampMs, EpochMs(start));
  // 301 s: the data restarts at the key frame of 300 s.
  EXPECT_EQ(manager_->Control(handle, 3, 7, 301), 0);
  const int64_t target = EpochMs(start) + 300000;
  // At normal speed the playback could not reach second 300 within the 30 seconds of WaitFrames,
  // so a frame at or past the target proves the seek. Frames from before the seek may still come
  // first, which is why the jump is searched for in the whole list.
  ASSERT_TRUE(core_.WaitFrames(handle, [&](const auto& f) { return f.back().timestampMs >= target; }));
  const auto frames = core_.frames(handle);
  auto jump = std::find_if(frames.begin(), frames.end(), [&](const auto& h) { return h.timestampMs >= target; });
  ASSERT_NE(jump, frames.end());
  EXPECT_EQ(jump->timestampMs, target);
  EXPECT_EQ(jump->type, static_cast<uint8_t>(devproto::FrameType::VideoKey));
  // 1,600 KB at 32 KB a second: 50 s into the span.
  EXPECT_EQ(manager_->Control(handle, 3, 2, 1600), 0);
  const int64_t back = EpochMs(start) + 50000;
  // The frames received last lie at 300 s or later, so one at or before 52 s shows the jump back.
  // The 2 seconds of room are one key frame interval.
  ASSERT_TRUE(core_.WaitFrames(handle, [&](const auto& f) { return f.back().timestampMs <= back + 2000; }));
  EXPECT_EQ(manager_->Control(handle, 3, 1, 0), 0);
  EXPECT_TRUE(server_->recordings().WaitForRunningStreams(0, kDeviceWaitMs)) << "the device stopped sending";
  // A playback by time reports through the file callback as well; the time callback serves
  // downloads by time.
  EXPECT_EQ(core_.progressKinds(handle), std::vector<std::string>{"file"});
}

TEST_F(ReplayDevsim, PlaybackByFilePlaysTheQueriedFileToItsEnd) {
  // A file begins every 60 seconds and holds 4 seconds, so playing one to its end gives 4 * 12 =
  // 48 frames. More would mean that the playback ran on into the next file.
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({60, 4, 32768}));
  const NetSdkRecordFile file = FirstFile(1, T(2012, 3, 5, 8, 0, 0), T(2012, 3, 5, 8, 0, 30));
  const int32_t handle = manager_->PlayBackByFile(login_, &file);
  ASSERT_GT(handle, 0);
  // Goes to the SDK directly, because the manager's Control makes no SDK call for operation 3.
  ASSERT_EQ(NetSdk_PlayBackControl(handle, 3, 4), 1);  // sixteen times as fast
  ASSERT_TRUE(core_.WaitEnd(handle));
  const auto frames = core_.frames(handle);
  ASSERT_EQ(frames.size(), 4u * 12u);
  EXPECT_EQ(frames.front().timestampMs, EpochMs(file.start));
  EXPECT_EQ(frames.front().channel, 1);
  manager_->Control(handle, 3, 1, 0);
}

TEST_F(ReplayDevsim, RecordExistenceFollowsTheDevicesRecordings) {
  server_->recordings().schedule().ClearDay(3, {2012, 3, 5, 0, 0, 0});
  const NetSdkTime from = T(2012, 3, 5, 9, 0, 0), to = T(2012, 3, 5, 9, 30, 0);
  // Channel 0 still has its recordings and is the counter-check: without it, a query that failed
  // and answered 0 would look like the cleared channel 3.
  EXPECT_EQ(manager_->QueryRecordExists(login_, 0, &from, &to), 1);
  EXPECT_EQ(manager_->RecordExists(login_, 3, &from, &to), 0);
  // A failed query also answers 0, so the caller cannot tell it from "no recording".
  EXPECT_EQ(manager_->QueryRecordExists(login_ + 1000, 0, &from, &to), 0) << "an unknown login";
}

// Downloads by file and by time write files; the local reader replays each of them whole
// in 4,096-byte blocks, and its frames match the device's.
TEST_F(ReplayDevsim, DownloadsWriteFilesThatTheLocalReaderReplays) {
  // Five seconds of video in each minute: the single file has 5 * 12 = 60 frames, and the span
  // from 09:00:00 to 09:01:59 takes in two such files, so 120.
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({60, 5, 32768}));
  const auto folder = MakeTempDir("download");
  const NetSdkRecordFile file = FirstFile(0, T(2012, 3, 5, 7, 0, 0), T(2012, 3, 5, 7, 0, 30));
  NetSdkRecordFile span{};
  span.channel = 2;
  span.start = T(2012, 3, 5, 9, 0, 0);
  span.end = T(2012, 3, 5, 9, 1, 59);
  // Type 255 makes the manager download by time, from the channel, start and end; the file name
  // can stay empty.
  span.recordType = 255;
  const struct {
    const NetSdkRecordFile* record;
    std::string name;
    std::string progress;
    size_t frames;
  } cases[] = {{&file, "file.tvr", "file", 5u * 12u}, {&span, "span.tvr", "time", 2u * 5u * 12u}};
  for (const auto& c : cases) {
    const std::string path = (folder / c.name).string();
    const int32_t handle = manager_->DownloadToFile(login_, c.record, path);
    ASSERT_GT(handle, 0) << c.name << " " << std::hex << NetSdk_GetLastError();
    ASSERT_TRUE(core_.WaitEnd(handle)) << c.name;
    EXPECT_EQ(core_.progressKinds(handle), std::vector<std::string>{c.progress});
    // Kind 4 addresses a download. The stop comes before ReadFile, so the bytes compared below are
    // those of a finished download.
    EXPECT_EQ(manager_->Control(handle, 4, 1, 0), 0);
    EXPECT_TRUE(core_.frames(handle).empty()) << "a download's bytes go to the file only";

    const std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    LocalSink sink;
    CReplayManager local(sink.Callbacks());
    int32_t kb = -1;
    const int32_t replay = local.OpenLocalFile(path, &kb);
    ASSERT_GT(replay, 0);
    // Whole kilobytes, rounded down: a file of 4,095 bytes would give 3.
    EXPECT_EQ(kb, static_cast<int32_t>(bytes.size() / 1024));
    ASSERT_TRUE(sink.WaitTaken(replay, bytes.size()));
    EXPECT_EQ(sink.taken(replay), bytes);
    const auto offers = sink.offers(replay);
    // The last block is left out because it holds only what remains. Writing i + 1 < size also
    // avoids size() - 1, which would wrap round for an empty list.
    for (size_t i = 0; i + 1 < offers.size(); ++i) ASSERT_EQ(offers[i].bytes.size(), 4096u) << i;
    // A fresh CoreSide is fed by hand with the blocks of the local replay, so the same frame
    // cutter that reads device streams also counts the frames in the file.
    CoreSide frames;
    for (const auto& offer : offers) {
      frames.OnData(replay, 0, reinterpret_cast<const uint8_t*>(offer.bytes.data()),
                    static_cast<uint32_t>(offer.bytes.size()), reinterpret_cast<intptr_t>(&frames));
    }
    EXPECT_EQ(frames.frames(replay).size(), c.frames) << c.name;
  }
  // A save path in a folder that does not exist is a failure, not "busy".
  EXPECT_EQ(manager_->DownloadToFile(login_, &file, (folder / "missing" / "x.tvr").string()), -2);
}

}  // namespace
}  // namespace tavix::test
