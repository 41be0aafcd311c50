#pragma once
// The device tree's ordered worker for the calls that reach a device (outputs, reboot,
// time, talk, renames): the program's ordered device-call queue, with results as ints
// that come back on the thread of a context object (dropped when the context is gone).
// Its destruction runs what is queued.
#include <QObject>
#include <functional>

#include "ui/DeviceCallQueue.h"

namespace tavix {

class DeviceCallWorker : public DeviceCallQueue {
 public:
  DeviceCallWorker() : DeviceCallQueue("device tree calls") {}

  // Queues the call; `done` gets its result on the context's thread (queued event).
  void Post(std::function<int()> call, QObject* context, std::function<void(int result)> done) {
    DeviceCallQueue::Post<int>(std::move(call), context, std::move(done));
  }
  // Blocks until every call queued so far has run (their results may still be posted).
  void WaitIdle() {
    while (!DeviceCallQueue::WaitIdle(1000)) {
    }
  }
};

}  // namespace tavix
