#pragma once
// Runs the record plan's steps on one worker thread, one at a time, so a slow device or
// disk never holds the UI thread. A tick that finds a step still queued or running is
// skipped and counted. Stopping waits for the running step, bounded by the SDK's wait
// time, and queues the stop behind it, so the stop never runs beside a step.
// Threads: Tick, Stop and the destructor from the UI thread; the runner on the worker.
#include <atomic>
#include <cstddef>
#include <functional>

#include "ui/DeviceCallQueue.h"

namespace tavix {

class RecordPlanWorker {
 public:
  // stop 1 ends every plan recording, 0 runs one step.
  using Runner = std::function<int(int stop)>;
  // The bound of a wait for the worker, in milliseconds (the SDK's wait time).
  using WaitBound = std::function<int()>;

  RecordPlanWorker(Runner runner, WaitBound waitMs);
  // Stops the plan (bounded wait) and ends the worker.
  ~RecordPlanWorker();
  RecordPlanWorker(const RecordPlanWorker&) = delete;
  RecordPlanWorker& operator=(const RecordPlanWorker&) = delete;

  // Queues one step; false (counted as skipped) while one is still queued or running.
  bool Tick();
  // Queues the stop behind a running step and waits for it at most the bound; false when
  // the step was still running after it (the stop follows once the step returns).
  bool Stop();

  size_t Skipped() const { return skipped_.load(); }
  size_t Steps() const { return steps_.load(); }
  // Waits until the worker is idle (tests).
  void WaitIdle() { queue_.WaitIdle(); }

 private:
  int Bound() const;

  Runner runner_;
  WaitBound waitMs_;
  std::atomic<size_t> skipped_{0};
  std::atomic<size_t> steps_{0};
  DeviceCallQueue queue_;
};

}  // namespace tavix
