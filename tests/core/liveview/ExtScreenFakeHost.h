/*
 * An in-memory host for the window table: it answers device, port, connection, picture and view
 * requests from plain fields and logs several of the calls it gets. Ports and stream handles are
 * rising numbers, so a number seen once is not handed out again by the same host. One mutex guards
 * the call log and the port and feeding counters, because stream data may arrive on other threads;
 * the settings and the row list are plain members outside it. To freeze a feeding pass, a test
 * calls HoldNextInput, starts the pass, then uses WaitHeld and Release in that order.
 */
#pragma once
// A client core for the extended-screen table: devices, ports and connections it counts.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "config/CMonitorSchemeStore.h"
#include "core/liveview/ExtScreenHost.h"

namespace tavix::test {

class ExtScreenFakeHost : public IExtScreenHost {
 public:
  std::map<int, ExtScreenDevice> devices;
  std::string pictureFolder;
  bool failPort = false;
  bool failRealPlay = false;
  bool failRow = false;
  int maxWindows = 16;
  int viewCount[3] = {0, 0, 0};
  std::map<std::pair<int, int>, ExtScreenPicture> viewPictures;
  CMonitorSchemeStore schemes;

  // Records (UI thread).
  std::vector<std::string> calls;
  std::vector<RecordFileRow> rows;

  ExtScreenDevice GetDevice(int deviceId) override {
    auto it = devices.find(deviceId);
    return it == devices.end() ? ExtScreenDevice{} : it->second;
  }
  int32_t OpenStreamPort(intptr_t) override {
    if (failPort) return -1;
    std::lock_guard g(mutex_);
    const int32_t port = nextPort_++;
    open_.insert(port);
    return port;
  }
  // The in-flight count is read before the port leaves the open set, so closing under a feeding
  // pass leaves a lasting mark for ClosedWhileFed.
  void ClosePort(int32_t port) override {
    std::lock_guard g(mutex_);
    calls.push_back("ClosePort " + std::to_string(port));
    if (inFlight_[port] != 0) closedWhileFed_ = true;
    open_.erase(port);
  }
  void InputData(int32_t port, const uint8_t*, int32_t length) override {
    {
      std::unique_lock g(mutex_);
      ++inFlight_[port];
      if (open_.count(port) == 0) ++fedClosed_;
      fed_[port] += length;
      if (holdNext_) {
        // The hold is used up by one pass. While that pass is parked, later ones run straight
        // through, so a test can keep probing a handle without blocking itself.
        holdNext_ = false;
        held_ = true;
        changed_.notify_all();
        // Waiting gives up the mutex, so ClosePort can run and see this pass as in flight. Without
        // a hold, the whole pass stays under the mutex.
        changed_.wait(g, [this] { return !held_; });
      }
      --inFlight_[port];
    }
  }
  int32_t StartRealPlay(int32_t login, int32_t channel, int32_t streamType) override {
    if (failRealPlay) return 0;
    std::lock_guard g(mutex_);
    calls.push_back("StartRealPlay " + std::to_string(login) + " " + std::to_string(channel) + " " +
                    std::to_string(streamType));
    return nextHandle_++;
  }
  void StopRealPlay(int32_t handle) override {
    std::lock_guard g(mutex_);
    calls.push_back("StopRealPlay " + std::to_string(handle));
  }
  void GotoPreset(int32_t login, int32_t channel, int32_t preset) override {
    std::lock_guard g(mutex_);
    calls.push_back("GotoPreset " + std::to_string(login) + " " + std::to_string(channel) + " " +
                    std::to_string(preset));
  }
  void NotifyChannelClosed(int32_t deviceId, int32_t channel) override {
    std::lock_guard g(mutex_);
    calls.push_back("NotifyChannelClosed " + std::to_string(deviceId) + " " + std::to_string(channel));
  }
  // The time is ignored, so the same device and channel give the same path again: device 1001 with
  // channel 3 gives 1001_3.jpg.
  std::string MakePictureFile(const ExtScreenDevice& device, int32_t channel, time_t) override {
    if (pictureFolder.empty()) return {};
    return pictureFolder + "/" + std::to_string(device.id) + "_" + std::to_string(channel) + ".jpg";
  }
  bool SnapshotPort(int32_t, const std::string& path) override {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const std::string bytes(3000, 'p');
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
  }
  int InsertRecordRow(const RecordFileRow& row) override {
    if (failRow) return -1;
    rows.push_back(row);
    return 0;
  }
  int ViewWindowCount(int source) override { return source >= 0 && source < 3 ? viewCount[source] : 0; }
  bool GetViewPicture(int source, int window, ExtScreenPicture& out) override {
    auto it = viewPictures.find({source, window});
    // A window below the count with no picture set still succeeds and leaves out as the caller
    // passed it. Only a window at or past the count fails.
    if (it == viewPictures.end()) return window < viewCount[source];
    out = it->second;
    return true;
  }
  CMonitorSchemeStore* Schemes() override { return &schemes; }
  int MaxWindowSetting() override { return maxWindows; }
  time_t Now() override { return 1330934400; }

  // The next InputData holds until Release().
  void HoldNextInput() {
    std::lock_guard g(mutex_);
    holdNext_ = true;
  }
  void WaitHeld() {
    std::unique_lock g(mutex_);
    changed_.wait(g, [this] { return held_; });
  }
  void Release() {
    std::lock_guard g(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  int64_t Fed(int32_t port) {
    std::lock_guard g(mutex_);
    return fed_[port];
  }
  int FedClosed() {
    std::lock_guard g(mutex_);
    return fedClosed_;
  }
  bool ClosedWhileFed() {
    std::lock_guard g(mutex_);
    return closedWhileFed_;
  }
  size_t OpenPorts() {
    std::lock_guard g(mutex_);
    return open_.size();
  }
  // Matches by prefix: "GotoPreset" counts the moves of every device, and "ClosePort 1" would also
  // count port 10.
  int CountCalls(const std::string& prefix) {
    std::lock_guard g(mutex_);
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<int32_t> open_;
  std::map<int32_t, int64_t> fed_;
  int32_t nextPort_ = 10;
  int32_t nextHandle_ = 500;
  int fedClosed_ = 0;
  bool closedWhileFed_ = false;
  bool holdNext_ = false;
  bool held_ = false;
  std::map<int32_t, int> inFlight_;  // passes inside InputData, by port
};

}  // namespace tavix::test
