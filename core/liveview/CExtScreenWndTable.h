#pragma once
// What the extended screens show: three screens of up to 64 windows, each window with its
// own play port and its own connection, and what each screen outputs.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/liveview/CExtScreenConfig.h"
#include "core/liveview/ExtScreenHost.h"
#include "core/liveview/ExtScreenUi.h"

namespace tavix {

inline constexpr int kExtScreenCount = 3;
inline constexpr int kExtScreenWindows = 64;

// Output states of a screen.
inline constexpr int kExtIdle = 0;
inline constexpr int kExtRunning = 1;
inline constexpr int kExtPaused = 2;

// The key of WM_USER + 120: id x 10000 + channel below 1000, id x 1000000 + channel from
// 1000, pointer-sized.
intptr_t ExtScreenChannelKey(int32_t deviceId, int32_t channel);

struct ExtScreenOpenRequest {
  int screen = 0;
  int window = 0;
  intptr_t nativeWindow = 0;
  int32_t deviceId = 0;
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t preset = -1;
  std::string message;  // out
};

// One screen's record; the window records are reached through the table.
struct ExtScreenRecord {
  MonitorProject project;
  std::map<int32_t, MonitorTask> tasks;  // by task id
  MonitorTask task;
  int state = kExtIdle;
};

class CExtScreenWndTable {
 public:
  CExtScreenWndTable();
  virtual ~CExtScreenWndTable();
  CExtScreenWndTable(const CExtScreenWndTable&) = delete;
  CExtScreenWndTable& operator=(const CExtScreenWndTable&) = delete;

  // Set before use; the host outlives the table's use of it.
  void SetHost(IExtScreenHost* host);
  void SetWindows(IExtScreenWindows* windows) { windows_ = windows; }
  IExtScreenWindows* Windows() { return windows_; }
  IExtScreenHost* Host() { return host_.load(std::memory_order_acquire); }

  CExtScreenConfig& GetExtScreenConfig() { return config_; }
  // Loads the operator's configuration (empty last-state path: beside the configuration).
  virtual int Load(const std::string& path, const std::string& lastStatePath = {});

  // Windows in use per screen: Tavix_ExtSrcVideoWndMax, limited to 64.
  int MaxWindows();
  int GetWindowInfo(int screen, int window, ExtScreenWndInfo& out);
  int OpenChannel(ExtScreenOpenRequest& request);
  // Returns once no routing pass can feed the window's port any more.
  int CloseWindow(int screen, int window);
  virtual void CloseDevice(int deviceId);
  std::string Snapshot(int screen, int window);
  virtual int IsChannelShown(int deviceId, int channel);
  // Network data threads: the block goes to the port of every window with that handle.
  virtual int InputStreamData(int32_t realPlayHandle, const uint8_t* data, size_t length);
  int MakeTaskFromView(MonitorTask& out, int window, int source);
  std::string GetScreenProjectName(int screen);
  std::string GetScreenTaskName(int screen);

  // A screen's record (UI thread); null outside 0..2.
  ExtScreenRecord* Screen(int screen);

 private:
  using Routes = std::unordered_map<int32_t, std::vector<int32_t>>;
  bool InRange(int screen, int window);
  // Publishes the routes of the window records; returns once no pass uses the old ones.
  void RepublishRoutes();
  std::shared_ptr<const Routes> CurrentRoutes() const;

  CExtScreenConfig config_;
  std::atomic<IExtScreenHost*> host_{nullptr};  // set on the UI thread, read by InputStreamData
  IExtScreenWindows* windows_ = nullptr;
  std::array<ExtScreenRecord, kExtScreenCount> screens_;  // UI thread
  mutable std::mutex mutex_;
  std::array<std::array<ExtScreenWndInfo, kExtScreenWindows>, kExtScreenCount> windowRecords_{};  // guarded by mutex_
  mutable std::mutex routeMutex_;
  std::shared_ptr<const Routes> routes_;  // guarded by routeMutex_; read by InputStreamData
};

}  // namespace tavix
