/*
 * Posts plan steps and the stop to one queue, so the runner is called with 0 or 1 in the order of
 * posting, one call after another.
 */
#include "View/schedules/RecordPlanWorker.h"

#include <algorithm>

#include "platform/Log.h"

namespace tavix {

RecordPlanWorker::RecordPlanWorker(Runner runner, WaitBound waitMs)
    : runner_(std::move(runner)), waitMs_(std::move(waitMs)), queue_("record plan", 4) {}

RecordPlanWorker::~RecordPlanWorker() {
  Stop();
  queue_.Close();
}

int RecordPlanWorker::Bound() const {
  const int ms = waitMs_ ? waitMs_() : DeviceCallQueue::kDefaultCloseWaitMs;
  return std::max(ms, 0);
}

bool RecordPlanWorker::Tick() {
  if (!runner_) return false;
  if (queue_.Pending() > 0) {
    ++skipped_;
    TAVIX_LOG_WARN("record plan step skipped: the previous step still runs");
    return false;
  }
  ++steps_;
  // The job carries its own copy of the runner, so it needs nothing of this object when it runs
  // late.
  return queue_.Post([runner = runner_] { runner(0); });
}

bool RecordPlanWorker::Stop() {
  if (!runner_) return true;
  if (!queue_.Post([runner = runner_] { runner(1); })) return false;
  if (queue_.WaitIdle(Bound())) return true;
  TAVIX_LOG_WARN("record plan stop waits behind a step that did not return in time");
  return false;
}

}  // namespace tavix
