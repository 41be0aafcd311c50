/*
 * Runs a client core in-process against simulated devices and lets a test check it from three
 * sides: the SDK calls it made, the pictures its windows received and the application messages it
 * posted. A test calls MakeCore first, then StartDevice and AddLoggedIn, and passes handles from
 * Surface to the core as windows. SDK calls pass through a recording table into a process-wide
 * list, while pictures are counted per surface under a lock. Messages wait in Qt's event queue
 * until Delivered pumps them.
 */
#pragma once
// A client core over the real network and play libraries with simulated devices on
// loopback: devices logged in by the fixture, window surfaces that count decoded frames,
// the posted application messages, and the SDK's live calls counted on the way through.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/DevsimLogin.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {

using Message = std::tuple<uint32_t, intptr_t, intptr_t>;

// The live calls that reached the SDK, without login handles (they differ per run).
struct LiveSdkCalls {
  std::mutex mutex;
  std::vector<std::string> calls;
  // One list serves the whole process, because the recording functions in the SDK table have no
  // fixture to write to.
  static LiveSdkCalls& Get() {
    static LiveSdkCalls calls;
    return calls;
  }
  static void Add(std::string call) {
    std::lock_guard lock(Get().mutex);
    Get().calls.push_back(std::move(call));
  }
  // Empties the list as it reads it, so each call returns only what was recorded since the
  // previous one.
  static std::vector<std::string> Take() {
    std::lock_guard lock(Get().mutex);
    return std::exchange(Get().calls, {});
  }
};

// The table is static because the core is given a pointer to it. Entries not replaced here keep
// the defaults of NetSdkApi and are not recorded.
inline const NetSdkApi& CountingLiveSdk() {
  static const NetSdkApi api = [] {
    NetSdkApi a;
    a.StartRealPlay = [](int32_t login, int32_t channel, intptr_t window, int32_t type) {
      // Recorded before forwarding, so a start that the SDK refuses is listed too. Channel 2 with
      // type 0 gives "start 2 0".
      LiveSdkCalls::Add("start " + std::to_string(channel) + " " + std::to_string(type));
      return NetSdk_StartRealPlay(login, channel, window, type);
    };
    a.StopRealPlay = [](int32_t handle) {
      LiveSdkCalls::Add("stop");
      return NetSdk_StopRealPlay(handle);
    };
    a.GetStreamRate = [](int32_t login, int32_t handle) {
      LiveSdkCalls::Add("rate " + std::to_string(handle));
      return NetSdk_GetStreamRate(login, handle);
    };
    a.PtzControl = [](int32_t login, int32_t channel, int32_t command, int32_t p1, int32_t p2, int32_t p3,
                      int32_t stop) {
      LiveSdkCalls::Add("ptz " + std::to_string(channel) + " " + std::to_string(command) + " " +
                        std::to_string(p1) + " " + std::to_string(p2) + " " + std::to_string(p3) + " " +
                        std::to_string(stop));
      return NetSdk_PtzControl(login, channel, command, p1, p2, p3, stop);
    };
    return a;
  }();
  return api;
}

// A window's surface: counts the decoded pictures shown in it.
class CountingSurface : public playsdk::VideoSurface {
 public:
  void FrameReady(int32_t port) override {
    // The picture is taken before locking, so a test reading the counters never waits for the play
    // library. An empty result wakes waiters but is not counted.
    auto picture = playsdk::TakeFrame(port);
    std::lock_guard lock(mutex_);
    if (picture) {
      ++frames_;
      last_ = picture;
    }
    changed_.notify_all();
  }
  std::shared_ptr<const playsdk::VideoFrame> LastFrame() {
    std::lock_guard lock(mutex_);
    return last_;
  }
  // The count is the total since the surface was created, not the number of new pictures. After 5
  // frames, waiting for 3 returns at once; to wait for 3 more, pass Frames() + 3, that is 8.
  // Returns false on timeout.
  bool WaitForFrames(size_t count, int timeoutMs = 30000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return frames_ >= count; });
  }
  size_t Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t frames_ = 0;
  std::shared_ptr<const playsdk::VideoFrame> last_;
};

class LiveCoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops calls left in the process-wide list by an earlier test.
    LiveSdkCalls::Take();
    platform::SetMainWindowTarget(&receiver_);
  }
  void TearDown() override {
    // The play library's ports outlive a core: close what the windows hold.
    if (core_) {
      for (int w = 0; w < core_->WindowCount(); ++w) core_->CloseVideo(w, -1, 0);
    }
    // The core goes while the devices still run and before config_, which it was built on.
    // Surfaces are unregistered before the fixture frees them, so the play library keeps no
    // pointer to a dead one.
    core_.reset();
    for (auto& s : servers_) s->Stop();
    for (auto& [window, surface] : surfaces_) playsdk::UnregisterSurface(window);
    config_.reset();
    platform::SetMainWindowTarget(nullptr);
  }

  void MakeCore(int windows = 36, CoreParts parts = {}) {
    program_ = MakeProgramFolder("[Version_Info]\nVideoWndMax=" + std::to_string(windows) + "\n");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    // A test that supplies its own SDK table bypasses the recording, and LiveSdkCalls then stays
    // empty. This must come before parts is moved into the core.
    if (parts.netSdk == nullptr) parts.netSdk = &CountingLiveSdk();
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    // PTZ pauses are noted in pauses_ instead of slept, so a test can check their lengths without
    // waiting.
    core_->SetPtzSleep([this](int ms) { pauses_.push_back(ms); });
  }

  // With a shared clip every channel replays one clip encoded once per process.
  devsim::DeviceServer& StartDevice(uint8_t channels, bool sharedClip = false) {
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = channels;
    profile.user = "admin";
    profile.password = "12345";
    devsim::DeviceServer::Settings settings;
    settings.sharedClip = sharedClip;
    servers_.push_back(std::make_unique<devsim::DeviceServer>(settings, profile));
    EXPECT_TRUE(servers_.back()->Start());
    return *servers_.back();
  }

  // Logs in with the SDK and stores the logged-in record with its credentials; `extra` is
  // every channel's extra-stream capability (2 extra stream 1, 4 extra stream 2).
  int AddLoggedIn(devsim::DeviceServer& server, int id, int32_t extra = 0) {
    DeviceInfo d = LoginDevsimDevice(server, id, "dev" + std::to_string(id));
    // These must match the account set in StartDevice.
    SetText(d.user, "admin");
    SetText(d.password, "12345");
    for (int i = 0; i < d.channelCount && i < kMaxDeviceChannels; ++i) d.channels[i].extraStreams = extra;
    EXPECT_EQ(core_->Devices().AddDevice(d), 0);
    return d.loginHandle;
  }

  // A window handle with a counting surface.
  intptr_t Surface(int index) {
    const intptr_t window = 0x5000 + index;
    auto& surface = surfaces_[window];
    if (!surface) {
      surface = std::make_unique<CountingSurface>();
      EXPECT_TRUE(playsdk::RegisterSurface(window, surface.get()));
    }
    return window;
  }
  // Throws std::out_of_range for a handle that Surface did not hand out.
  CountingSurface& SurfaceOf(intptr_t window) { return *surfaces_.at(window); }

  // Sends the queued application messages at once, leaving other Qt events queued, and hands over
  // what receiver_ collected. Messages posted later appear in the next call.
  std::vector<Message> Delivered() {
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return std::exchange(messages_, {});
  }
  // Counts exact matches: kind and both parameters must be equal.
  static size_t CountOf(const std::vector<Message>& messages, const Message& m) {
    return static_cast<size_t>(std::count(messages.begin(), messages.end(), m));
  }
  static std::vector<Message> OfKind(const std::vector<Message>& messages, uint32_t kind) {
    std::vector<Message> out;
    for (const Message& m : messages) {
      if (std::get<0>(m) == kind) out.push_back(m);
    }
    return out;
  }

  // A failed lookup marks the test as failed but does not stop it, and info is still returned.
  VideoWndInfo Window(int index) {
    VideoWndInfo info;
    EXPECT_EQ(core_->GetWindowInfo(index, info), 0);
    return info;
  }

  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  std::vector<std::unique_ptr<devsim::DeviceServer>> servers_;
  std::map<intptr_t, std::unique_ptr<CountingSurface>> surfaces_;
  std::vector<int> pauses_;
  std::vector<Message> messages_;
  // Declared after messages_, so it is destroyed before the vector it writes to.
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
};

}  // namespace tavix::test
