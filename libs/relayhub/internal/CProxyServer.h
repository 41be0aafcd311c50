#pragma once
// The proxy server behind the exported interface: the device table, the per-thread last
// error, the event queue and the server's heartbeat, timer and event threads. Stopping is
// cooperative with a bounded wait that reports a thread that did not end.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/relayhub/internal/CProxyDevice.h"
#include "libs/relayhub/ClientLinkRules.h"
#include "libs/relayhub/RelayHub.h"
#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/CRWLock.h"
#include "platform/Events.h"
#include "platform/HandleTable.h"

namespace tavix::relayhub {

class CProxyServer {
 public:
  struct Options {
    std::string moduleFolder;   // where the plug-ins are; empty: the proxy library's folder
    int64_t timerPeriodMs = 5000;
    int64_t heartbeatIdleMs = 10;
    int64_t loginTimeoutMs = kClientLoginDeadlineMs;  // an accepted client must log in within this time
    int64_t stopBoundMs = 10000;     // each thread's wait when stopping
    int engineWorkers = 0;           // 0: the engine's defaults
    int enginePollThreads = 0;
  };

  CProxyServer();
  explicit CProxyServer(Options options);
  ~CProxyServer();
  CProxyServer(const CProxyServer&) = delete;
  CProxyServer& operator=(const CProxyServer&) = delete;

  // Starts are counted: 1 started (or already), 0 failed (the count is undone).
  int Start();
  // 1 done, 0 failed (a thread did not end within the bound, or the engine's did not).
  int Stop();
  // The device handle, or 0 with the last error set.
  int32_t AddDevice(int kind, const ProxyDeviceRecord* records, int32_t count);
  int RemoveDevice(int32_t handle);
  int QueryStatus(int32_t handle, ProxyDeviceStatus* status);
  // A referenced device of the table, or null. Give it back with ReleaseDevice.
  CProxyDevice* AcquireDevice(int32_t handle);
  void ReleaseDevice(CProxyDevice* device);

  // Per calling thread; 0 when the thread never had an error.
  static uint32_t GetLastError();
  static void SetLastError(uint32_t code);

  void OnDeviceEvent(int32_t handle, int32_t value);
  void RunTimers();
  // 1 when every device was idle (or there is none).
  int PumpHeartbeats();
  // Stores the table's size for the heartbeat thread (under the table lock).
  void CountDevices();

  int startCount() const { return starts_.load(); }
  size_t deviceCount() const;
  bool running() const;
  // The port on which clients reach the device now (0 when it does not listen).
  uint16_t ClientPort(int32_t handle);

 private:
  static void DeviceEventThunk(int32_t handle, int32_t value, void* context);
  bool StartThreads();
  bool StopThreads();
  void LoadPlugins();
  void UnloadPlugins();
  void TimerLoop();
  void EventLoop();
  void HeartbeatLoop();
  bool DispatchEvent();

  Options options_;
  mutable std::mutex lifeMutex_;           // Start, Stop and adding devices
  std::atomic<int> starts_{0};
  relaynet::CNetEngine* engine_ = nullptr; // guarded by lifeMutex_ (set before devices exist)

  mutable relaynet::CRWLock tableLock_;
  std::vector<int32_t> order_;             // guarded by tableLock_: handles in order of addition
  platform::TypedHandleTable<CProxyDevice> devices_;  // one reference each

  std::mutex eventMutex_;
  std::condition_variable eventSignal_;
  std::deque<std::pair<int32_t, int32_t>> events_;    // guarded by eventMutex_: (handle, value)
  bool stopping_ = false;                             // guarded by eventMutex_
  // The heartbeat thread waits on it while the table is empty.
  std::condition_variable deviceSignal_;
  size_t deviceCount_ = 0;                            // guarded by eventMutex_: order_.size()

  struct Worker {
    std::thread thread;
    platform::CEvent done{true, false};
  };
  platform::CEvent stop_{true, false};
  std::vector<std::unique_ptr<Worker>> workers_;      // guarded by lifeMutex_
};

}  // namespace tavix::relayhub
