/*
 * Wraps a control made by class id for its host: creation stores the handle and its widget, calls
 * go out through the handle, and events come back through a sink to OnEvent.
 */
#include "ui/kit/ControlHost.h"

#include <QVariant>

namespace tavix::ui {

ControlHost::ControlHost(const char* classId) : classId_(classId) {}

ControlHost::~ControlHost() = default;

QWidget* ControlHost::CreateControl(QWidget* parent, int controlId, bool standIn) {
  // The QPointer turns null when Qt deletes the widget, so a later call makes a new one.
  if (widget_) return widget_;
  handle_ = CreateControlByClassId(classId_, parent);
  if (handle_) {
    widget_ = handle_->Widget();
    handle_->SetEventSink([this](int id, const ControlArgs& args) { OnEvent(id, args); });
  } else if (standIn) {
    widget_ = NotInstalledArea(parent);
  } else {
    return nullptr;
  }
  widget_->setProperty("tavixControlId", controlId);
  return widget_;
}

int64_t ControlHost::Invoke(int dispatchId, const ControlArgs& args, int64_t failed) {
  ControlValue result;
  if (!handle_ || !handle_->Call(dispatchId, args, &result)) return failed;
  // A successful call whose result is not an integer also gives failed.
  return ControlInt(result, failed);
}

void ControlHost::OnEvent(int, const ControlArgs&) {}

}  // namespace tavix::ui
