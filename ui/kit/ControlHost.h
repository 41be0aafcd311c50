#pragma once
// The base of a host's typed wrapper of a control made by class id: it makes the control
// (or, when asked, the "not installed" area in its place), tags it with its control id,
// runs its methods by dispatch id and hands its events to OnEvent. Without the control no
// call is dispatched and every call gives the caller's failure value. UI thread only.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "ui/kit/ControlFactory.h"

namespace tavix::ui {

class ControlHost {
 public:
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  bool Installed() const { return handle_ != nullptr; }
  // The control, or the "not installed" area standing in for it; null before it is made.
  QWidget* Widget() const { return widget_.data(); }

 protected:
  explicit ControlHost(const char* classId);
  virtual ~ControlHost();

  // Makes the control as a child of parent, once; without its class the "not installed"
  // area when standIn is set (made once too), else nothing (a later call tries again).
  // The widget made, or null.
  QWidget* CreateControl(QWidget* parent, int controlId, bool standIn);
  // The method's integer result, or failed without the control or when the call fails.
  int64_t Invoke(int dispatchId, const ControlArgs& args, int64_t failed);
  ControlHandle* Handle() const { return handle_.get(); }
  // An event of the control; dropped here.
  virtual void OnEvent(int dispatchId, const ControlArgs& args);

 private:
  const char* classId_;
  std::unique_ptr<ControlHandle> handle_;
  QPointer<QWidget> widget_;
};

}  // namespace tavix::ui
