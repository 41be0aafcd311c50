#pragma once
// The device status panel over a real core and a simulated device on loopback: the device
// logged in through the core, listed decoders and decoder servers, a host double whose
// health collection can be held, and a wall clock the test steps (the monotonic clock
// stays the system's, so the network's time-outs run as usual).
#include <QApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "View/devices/CDeviceInfoSimpleDlg.h"
#include "View/devices/CDeviceInfoSimpleDlgWorker.h"
#include "core/decoders/CNvdManager.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/Clock.h"
#include "sdk/devproto/NotifyPackets.h"
#include "tests/support/Artefacts.h"
#include "tests/support/Await.h"
#include "tests/support/LiveCoreFixture.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {

// The system's monotonic clock with a wall clock that moves only when told.
class SteppedWallClock : public platform::IClockSource {
 public:
  int64_t MonotonicMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t WallMs() override { return wall_.load(); }
  void SetWallSeconds(int64_t seconds) { wall_.store(seconds * 1000); }

 private:
  std::atomic<int64_t> wall_{0};
};

class OneDecoder : public CNvdManager {
 public:
  NvdDeviceInfo GetDevice(int id) override { return id == decoder.id ? decoder : NvdDeviceInfo{}; }
  NvdDeviceInfo decoder;
};

class OneServer : public CVornServerMgr {
 public:
  VornServerInfo GetServer(int id) override { return id == server.id ? server : VornServerInfo{}; }
  VornServerInfo server;
};

// The panel's host: counts collections, and can hold one until released.
class StatusHost : public IDeviceStatusHost {
 public:
  int CollectHealth(IDevicesCore& core, int deviceId) override {
    // Marks the end of the thread that collects: its thread-local objects go as it exits.
    struct ExitMark {
      std::atomic<int>* exited;
      ~ExitMark() { exited->fetch_add(1); }
    };
    thread_local ExitMark mark{&threadsExited};
    static_cast<void>(mark);
    std::unique_lock lock(mutex_);
    ids.push_back(deviceId);
    ++started;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !hold; });
    lock.unlock();
    const int result = passThrough ? IDeviceStatusHost::CollectHealth(core, deviceId) : 0;
    lock.lock();
    ++finished;
    changed_.notify_all();
    return result;
  }
  void OnPanelHidden() override { ++hidden; }

  void Hold() {
    std::lock_guard lock(mutex_);
    hold = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      hold = false;
    }
    changed_.notify_all();
  }
  // Bounded wait until `count` collections began.
  bool AwaitStarted(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return started >= count; });
  }
  int Started() {
    std::lock_guard lock(mutex_);
    return started;
  }
  int Finished() {
    std::lock_guard lock(mutex_);
    return finished;
  }

  bool passThrough = true;
  int hidden = 0;
  std::atomic<int> threadsExited{0};
  std::vector<int> ids;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hold = false;
  int started = 0;
  int finished = 0;
};

inline std::string DeviceStatusArtefactDir() { return ArtefactFolder("devices").string(); }

class DeviceStatusFixture : public LiveCoreFixture {
 protected:
  static constexpr int kDevice = 1001;
  static constexpr int kDecoder = 1201;
  static constexpr int kServer = 1301;

  void SetUp() override {
    LiveCoreFixture::SetUp();
    previousClock_ = platform::SetClockSource(&clock_);
    clock_.SetWallSeconds(1893456000);  // 2030-01-01 00:00:00 UTC
    CoreParts parts;
    auto decoders = std::make_unique<OneDecoder>();
    decoders->decoder.id = kDecoder;
    SetText(decoders->decoder.title, "Wall A");
    SetText(decoders->decoder.ip, "127.0.0.9");
    parts.decoders = std::move(decoders);
    auto servers = std::make_unique<OneServer>();
    servers->server.id = kServer;
    SetText(servers->server.title, "Vorn 1");
    SetText(servers->server.ip, "127.0.0.8");
    parts.vornServers = std::move(servers);
    MakeCore(4, std::move(parts));
  }
  void TearDown() override {
    host_.Release();
    panel_.reset();
    LiveCoreFixture::TearDown();
    platform::SetClockSource(previousClock_);
  }

  // The device in the table (not logged in).
  void AddDevice(uint16_t port = 1) {
    DeviceInfo d;
    d.id = kDevice;
    SetText(d.title, "Gate");
    SetText(d.desc, "North entrance");
    SetText(d.type, "DVR");
    SetText(d.ip, "127.0.0.1");
    SetText(d.user, "admin");
    SetText(d.password, "12345");
    SetText(d.cardSn, "SN-77");
    d.loginType = 0;
    d.port = port;
    ASSERT_EQ(core_->Devices().AddDevice(d), 0);
  }
  // A devsim device with four channels, four alarm inputs and two disks, logged in through
  // the core with its alarm subscriptions.
  devsim::DeviceServer& LoginDevice() {
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = 4;
    profile.alarmInputs = 4;
    profile.disks = 2;
    profile.user = "admin";
    profile.password = "12345";
    servers_.push_back(std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile));
    EXPECT_TRUE(servers_.back()->Start());
    AddDevice(servers_.back()->port());
    EXPECT_EQ(core_->LoginDevice(kDevice), 0);
    for (uint8_t kind : {devproto::kind::kExternalAlarm, devproto::kind::kMotion, devproto::kind::kVideoLoss,
                         devproto::kind::kVideoCover}) {
      EXPECT_TRUE(servers_.back()->WaitForSubscribers(kind, 1, 20000)) << int{kind};
    }
    return *servers_.back();
  }

  void MakePanel() {
    panel_ = std::make_unique<CDeviceInfoSimpleDlg>(*core_, *config_, host_);
    panel_->setAttribute(Qt::WA_DontShowOnScreen);
    panel_->show();
  }
  std::string Field(int id) { return panel_->GetItemText(id); }
  std::string Desc() {
    auto* edit = panel_->Item<QPlainTextEdit>(CDeviceInfoSimpleDlg::kDesc);
    return edit ? edit->toPlainText().toStdString() : panel_->GetItemText(CDeviceInfoSimpleDlg::kDesc);
  }
  void ClickRunState() { panel_->Item<QAbstractButton>(CDeviceInfoSimpleDlg::kShowRunState)->click(); }

  // Bounded wait for the core's record of the device (the device's messages arrive on the
  // SDK's thread).
  bool AwaitRecord(const std::function<bool(const DeviceInfo&)>& done) {
    return Await([&] { return done(core_->GetDevice(kDevice)); });
  }

  SteppedWallClock clock_;
  StatusHost host_;
  std::unique_ptr<CDeviceInfoSimpleDlg> panel_;
  ui::ScriptedModalService script_;
  ui::ScopedModalService scope_{&script_};

 private:
  platform::IClockSource* previousClock_ = nullptr;
};

}  // namespace tavix::test
