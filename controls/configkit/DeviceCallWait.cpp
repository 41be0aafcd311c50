/*
 * Lets the UI thread wait for queued device calls while events still run, either in a nested loop
 * or in a dialog's modal run. A wait counter holds back the owner's deletion and put-off calls
 * until the outermost wait ends.
 */
#include "controls/configkit/DeviceCallWait.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>

#include "ui/DeviceCallQueue.h"
#include "ui/kit/ModalService.h"

namespace tavix::configkit {

std::optional<int32_t> WaitInputHeld(DeviceCallQueue& queue, std::function<int32_t()> call) {
  QEventLoop loop;
  bool done = false;
  int32_t result = 0;
  // The result comes back as a queued call on the loop, which lives until it has come.
  const bool posted = queue.Post<int32_t>(std::move(call), &loop, [&](int32_t value) {
    result = value;
    done = true;
    loop.quit();
  });
  // A refused call delivers no result, so nothing would ever quit the loop.
  if (!posted) return std::nullopt;
  while (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return result;
}

void WaitInDialog(QDialog& dialog, DeviceCallQueue& queue, const std::function<bool()>& ended) {
  ui::RunModalDialog(&dialog);
  if (ended()) return;
  queue.WaitIdle();
  // The calls have ended, but their results are still posted events; the dialog's own are
  // delivered first, then the thread's others.
  QCoreApplication::sendPostedEvents(&dialog);
  QCoreApplication::sendPostedEvents();
}

bool CDeviceCallWaits::HoldDelete(QEvent* event) {
  if (event->type() != QEvent::DeferredDelete || depth_ == 0) return false;
  deleteHeld_ = true;
  return true;
}

bool CDeviceCallWaits::PutOff(std::function<void()> call) {
  if (depth_ == 0) return false;
  putOff_.push_back(std::move(call));
  return true;
}

void CDeviceCallWaits::End() {
  if (--depth_ > 0) return;
  std::vector<std::function<void()>> calls;
  // Emptied before the calls run, so a call that waits again can put off more without changing the
  // list being walked.
  calls.swap(putOff_);
  if (deleteHeld_) {
    deleteHeld_ = false;
    calls.clear();  // released: nothing is redone for an owner that goes
    // The depth is 0 by now, so HoldDelete lets this new delete event through.
    owner_->deleteLater();
  }
  for (const auto& call : calls) call();
}

}  // namespace tavix::configkit
