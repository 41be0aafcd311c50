#pragma once
// The device status panel's health worker: one thread that runs the health collection once
// per wake. Wakes that arrive while a collection runs or is pending collapse into one
// pending collection (at most one further run). Stopping wakes the thread, lets a running
// collection finish and joins the thread; a pending collection is dropped.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tavix {

class CDeviceHealthWorker {
 public:
  // Called on the worker thread with the device id read at the wake.
  using Collect = std::function<void(int deviceId)>;

  explicit CDeviceHealthWorker(Collect collect);
  ~CDeviceHealthWorker();  // Stop()
  CDeviceHealthWorker(const CDeviceHealthWorker&) = delete;
  CDeviceHealthWorker& operator=(const CDeviceHealthWorker&) = delete;

  // Starts the thread: false when it cannot be started (nothing runs then).
  bool Start();
  // Asks for one collection of the device (the id is read when the collection begins).
  void Wake();
  void SetDeviceId(int id) { deviceId_.store(id); }
  int DeviceId() const { return deviceId_.load(); }
  // Ends the thread and waits for it. Safe to call more than once.
  void Stop();
  bool Running() const { return thread_.joinable(); }

  // Tests: blocks until no collection runs or is pending (or the worker stopped).
  void WaitIdle();
  // Collections run so far.
  uint64_t Collections() const { return collections_.load(); }
  // Tests: called by Stop after the stop flag is set and before the join.
  void SetStopHook(std::function<void()> hook) { stopHook_ = std::move(hook); }

 private:
  void Run();

  Collect collect_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool pending_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<int> deviceId_{0};
  std::atomic<uint64_t> collections_{0};
  std::function<void()> stopHook_;
  std::thread thread_;
};

}  // namespace tavix
