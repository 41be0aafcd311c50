/*
 * Carries recorded video along the real route from the simulated recorder through the SDK and the
 * core into a play port, then gathers the frames by port in one shared collector. What the core
 * did is read back from posted messages, copies of window records, per-port call counts and the
 * recorder's request trace. Frames and call counts each sit behind a mutex, while messages are
 * gathered as the test handles Qt events, so tests wait with the helpers instead of looking once.
 * SetUp builds recorder, configuration and core in that order; TearDown removes the core before
 * what it works with.
 */
#pragma once
// A client core with one simulated recorder (device 1001, four channels, logged in) on
// loopback, play ports that count their speed and pause calls, and surfaces that collect
// the pictures of each port.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/CoreTime.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

// Reaches the core's playback members that other features fill.
struct PlaybackTestPeer {
  // Stands in for a running download without asking the device. The channel goes into the picture
  // and its record block alike, and the list is changed under the playback lock although it
  // belongs to the core.
  static void PushDownloadSlot(CClientCore& core, int deviceId, int channel, int32_t handle) {
    VideoWndInfo slot;
    slot.pictures[0].deviceId = deviceId;
    slot.pictures[0].channel = channel;
    slot.pictures[0].recordBlock.channel = channel;
    slot.pictures[0].realPlayHandle = handle;
    CScopedLock lock(core.playback_.lock_);
    core.downloadList_.push_back(slot);
  }
  // Returns a copy made under the lock. Push a slot first, since front() of an empty list is
  // undefined.
  static VideoWndInfo DownloadSlot(CClientCore& core) {
    CScopedLock lock(core.playback_.lock_);
    return core.downloadList_.front();
  }
  // Overwrites the first picture without opening a stream. A made-up handle should be replaced by
  // an empty record before TearDown stops the windows.
  static void SetPicture(CClientCore& core, int window, const SubWndInfo& picture) {
    CScopedLock lock(core.playback_.lock_);
    core.playback_.windows_[static_cast<size_t>(window)].pictures[0] = picture;
  }
  static void SetOpening(CClientCore& core, int count) {
    CScopedLock lock(core.playback_.lock_);
    core.playback_.opening_ = count;
  }
  static void SetSpeedStepsAndFlags(CClientCore& core, int32_t step, int32_t flag) {
    CScopedLock lock(core.playback_.lock_);
    core.playback_.speedSteps_.fill(step);
    core.playback_.syncFlags_.fill(flag);
  }
};

namespace test {

using Message = std::tuple<uint32_t, intptr_t, intptr_t>;

// Speed and pause calls per port, through the real play library.
struct PortCalls {
  int fast = 0;
  int slow = 0;
  int pauseOn = 0;
  int pauseOff = 0;
  // Lets a test compare the four counts at once.
  bool operator==(const PortCalls&) const = default;
};

inline std::mutex& PortCallsMutex() {
  static std::mutex mutex;
  return mutex;
}
// Hold PortCallsMutex() while using the returned reference; the table itself does no locking.
inline std::map<int32_t, PortCalls>& PortCallTable() {
  static std::map<int32_t, PortCalls> table;
  return table;
}
// A port that was never counted gets a zeroed entry here, so it reads as four zeros.
inline PortCalls CallsOf(int32_t port) {
  std::lock_guard<std::mutex> lock(PortCallsMutex());
  return PortCallTable()[port];
}
inline void ClearPortCalls() {
  std::lock_guard<std::mutex> lock(PortCallsMutex());
  PortCallTable().clear();
}

// The table is static because the core is handed its address. Each replaced entry updates its
// count in an inner block, so the mutex is free again before the real library runs.
inline const PlaySdkApi& CountingPlaySdk() {
  static const PlaySdkApi api = [] {
    PlaySdkApi a;
    a.Fast = [](int32_t port) {
      {
        std::lock_guard<std::mutex> lock(PortCallsMutex());
        ++PortCallTable()[port].fast;
      }
      return PlaySdk_Fast(port);
    };
    a.Slow = [](int32_t port) {
      {
        std::lock_guard<std::mutex> lock(PortCallsMutex());
        ++PortCallTable()[port].slow;
      }
      return PlaySdk_Slow(port);
    };
    a.Pause = [](int32_t port, int32_t pause) {
      {
        std::lock_guard<std::mutex> lock(PortCallsMutex());
        // The conditional picks the counter itself, not a copy: pause 1 raises pauseOn and pause 0
        // raises pauseOff.
        ++(pause != 0 ? PortCallTable()[port].pauseOn : PortCallTable()[port].pauseOff);
      }
      return PlaySdk_Pause(port, pause);
    };
    // A new port starts with no calls counted.
    a.OpenStream = [](int32_t port, const uint8_t* header, uint32_t headerSize, uint32_t bufferSize) {
      {
        std::lock_guard<std::mutex> lock(PortCallsMutex());
        PortCallTable().erase(port);
      }
      return PlaySdk_OpenStream(port, header, headerSize, bufferSize);
    };
    return a;
  }();
  return api;
}

// The pictures of every port shown in one window.
class PortPictures : public playsdk::VideoSurface {
 public:
  // The frame is taken before the lock. If there is none, nothing is stored and the waiters merely
  // check their condition again.
  void FrameReady(int32_t port) override {
    auto picture = playsdk::TakeFrame(port);
    std::lock_guard<std::mutex> lock(mutex_);
    if (picture) frames_[port].push_back({picture->timestampMs, picture->frameNumber});
    changed_.notify_all();
  }
  struct Seen {
    int64_t timestampMs;
    uint32_t frameNumber;
  };
  // Waits until the port showed `count` pictures (at most 30 s).
  bool WaitFor(int32_t port, size_t count) {
    // Pictures stored before the call count too, including those of an earlier stream on the same
    // port unless Forget was called. A timeout returns false.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return frames_[port].size() >= count; });
  }
  // The first picture of the port that matches (at most 30 s); ports are reused, so a
  // test tells its stream's pictures apart by their times or numbers.
  std::optional<Seen> WaitFirst(int32_t port, const std::function<bool(const Seen&)>& match) {
    // Each wake-up searches the port's list from the start, so a match that arrived before the
    // call is found. The match function runs with the mutex held and must not call back into this
    // object; a timeout gives an empty result.
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<Seen> found;
    changed_.wait_for(lock, std::chrono::seconds(30), [&] {
      for (const Seen& seen : frames_[port]) {
        if (match(seen)) {
          found = seen;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::vector<Seen> Of(int32_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_[port];
  }
  void Forget(int32_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.erase(port);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int32_t, std::vector<Seen>> frames_;
};

inline NetSdkTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return NetSdkTime{y, mo, d, h, mi, s}; }

// Device-local time as the devsim recordings stamp their frames.
inline int64_t EpochMs(const NetSdkTime& t) { return static_cast<int64_t>(LocalSecondsOf(t)) * 1000; }

class PlaybackCoreTest : public ::testing::Test {
 protected:
  static constexpr int kDevice = 1001;
  // First of four made-up window handles, 0x5100 to 0x5103, that serve as surface keys.
  static constexpr intptr_t kDisplay = 0x5100;

  void SetUp() override {
    ClearPortCalls();
    // The receiver is in place before the core exists, so messages from its login have a target.
    platform::SetMainWindowTarget(&receiver_);
    devsim::DeviceProfile profile;
    profile.channels = 4;
    profile.user = "admin";
    profile.password = "12345";
    server_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());
    devsim::SyntheticVideoOptions video;
    // Small pictures keep encoding cheap; 12 frames a second with a key frame every 12 gives one
    // key frame per second.
    video.width = 176;
    video.height = 144;
    video.fps = 12;
    video.gop = 12;
    video.bitRateKbps = 128;
    server_->recordings().SetVideo(video);
    program_ = MakeProgramFolder("");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    // Id, user and password repeat kDevice and the profile above, so change them together. The
    // port is asked from the started server.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1001\">\n"
                            "<Device id=\"1001\" title=\"Recorder\" ip=\"127.0.0.1\" port=\"" +
                            std::to_string(server_->port()) +
                            "\" user=\"admin\" password=\"12345\" logintype=\"0\"/>\n</Organization>\n";
    ASSERT_TRUE(WriteFile(program_ + "device.xml", xml));
    CoreParts parts;
    // The network SDK keeps its default, so login and playback really talk to the simulated
    // recorder.
    parts.proxy = &QuietProxyApi();
    parts.playSdk = &CountingPlaySdk();
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    ASSERT_EQ(core_->LoginDevice(kDevice), 0);
    login_ = core_->GetDevice(kDevice).loginHandle;
    ASSERT_NE(login_, 0);
    // The four surfaces share one collector, so pictures are told apart by port, not by window.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(playsdk::RegisterSurface(kDisplay + i, &pictures_));
  }

  void TearDown() override {
    // The core is null when SetUp failed early or a test destroyed it itself; TearDown runs in
    // both cases.
    if (core_) {
      for (int w = 0; w < kPlaybackWindowCount; ++w) core_->StopPlaybackWindow(w);
      core_->Shutdown();
    }
    core_.reset();
    for (int i = 0; i < 4; ++i) playsdk::UnregisterSurface(kDisplay + i);
    config_.reset();
    if (server_) server_->Stop();
    platform::SetMainWindowTarget(nullptr);
  }

  std::vector<Message> Delivered() {
    // Sends just the application's message events and leaves other queued Qt events alone. The
    // result holds everything since messages_ was last cleared, not only what is new.
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return messages_;
  }
  // Handles posted messages until the message arrived (at most 20 s).
  bool WaitForMessage(const Message& wanted) {
    const int64_t deadline = platform::MonotonicMs() + 20000;
    while (platform::MonotonicMs() < deadline) {
      for (const Message& m : Delivered()) {
        if (m == wanted) return true;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
  }
  // Progress arrives on the SDK's thread and changes only the window record, so it is polled.
  bool WaitForWindow(int window, const std::function<bool(const SubWndInfo&)>& done) {
    const int64_t deadline = platform::MonotonicMs() + 20000;
    VideoWndInfo info;
    while (platform::MonotonicMs() < deadline) {
      // Fetches a fresh copy every round, so the conditions in done are judged on one snapshot of
      // the first picture.
      core_->GetPlaybackWindowInfo(window, info);
      if (done(info.pictures[0])) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  SubWndInfo Picture(int window) {
    VideoWndInfo info;
    core_->GetPlaybackWindowInfo(window, info);
    return info.pictures[0];
  }
  NetSdkRecordFile FirstFile(int channel, const NetSdkTime& start, const NetSdkTime& end) {
    NetSdkRecordFile files[4] = {};
    int32_t count = 0;
    // These are EXPECTs because a fatal assertion needs a function that returns void. The buffer
    // size is passed in bytes.
    EXPECT_EQ(core_->Replay().QueryRecordFiles(0, login_, channel, &start, &end, "", files, sizeof files, &count), 0);
    EXPECT_GE(count, 1);
    return files[0];
  }
  size_t TraceCount(const std::string& entry) {
    size_t n = 0;
    for (const std::string& seen : server_->trace()) n += seen == entry ? 1 : 0;
    return n;
  }

  std::unique_ptr<devsim::DeviceServer> server_;
  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  int32_t login_ = 0;
  PortPictures pictures_;
  std::vector<Message> messages_;
  // Declared last and so destroyed first, before the message list that its handler writes to.
  platform::AppMessageReceiver receiver_{
      [this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
};

}  // namespace test
}  // namespace tavix
