#pragma once
// The one way a configuration control's UI thread waits for the calls that reach its
// device. Every such call runs on the control's device-call queue, never on the UI thread;
// the UI thread keeps its event loop turning until the call has returned (windows paint,
// the call's results and steps arrive as queued calls). What the operator sees meanwhile
// is the control's own:
//  - WaitInputHeld: a nested loop that leaves the operator's input waiting until the call
//    has returned (the extended pages control: a page blocks as on a direct call);
//  - WaitInDialog: the modal run of a dialog that shows the work (the device configuration
//    control's progress strip); the work's last step ends the dialog.
// CDeviceCallWaits counts a control's waits: its deferred delete (the host's release) and
// the calls it puts off wait for the end of the last one, since the waiting page lies on
// the stack below.
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QEvent;
class QObject;

namespace tavix {
class DeviceCallQueue;
}

namespace tavix::configkit {

// Runs the call on the queue and waits for its result with the operator's input held;
// nullopt when the queue refused the call.
std::optional<int32_t> WaitInputHeld(DeviceCallQueue& queue, std::function<int32_t()> call);

// Waits in the dialog's modal run for the work the dialog has queued on the queue, until
// `ended` says its last step has run. A modal seam that does not run the dialog's loop
// (tests): the queue's calls end first and their steps are delivered before this returns.
void WaitInDialog(QDialog& dialog, DeviceCallQueue& queue, const std::function<bool()>& ended);

class CDeviceCallWaits {
 public:
  explicit CDeviceCallWaits(QObject& owner) : owner_(&owner) {}

  // Runs the wait (one of the two above, inside body) counted: at the end of the last,
  // the put-off calls run, or a held delete is done and they are dropped. An owner deleted
  // outright meanwhile is not touched again.
  template <class Body>
  auto Counted(Body&& body) {
    QPointer<QObject> owner(owner_);
    ++depth_;
    auto result = body();
    if (owner) End();
    return result;
  }
  // From the owner's event(): true when the event is a deferred delete kept for the end of
  // the last wait.
  bool HoldDelete(QEvent* event);
  // True when the call was put off to the end of the last wait.
  bool PutOff(std::function<void()> call);
  bool Waiting() const { return depth_ > 0; }
  int Depth() const { return depth_; }

 private:
  void End();

  QObject* owner_;
  int depth_ = 0;
  bool deleteHeld_ = false;
  std::vector<std::function<void()>> putOff_;
};

}  // namespace tavix::configkit
