#pragma once
// Controls made by class id. A host asks CreateControlByClassId for a control and gets a
// generic handle: the control's widget, calls and properties by dispatch id (or name) with
// variant arguments, and its events through one sink. Typed wrappers over the handle live
// with the windows that host them.
//
// A class is found first among the in-process creators (RegisterControlClass: test fakes),
// then in the component registry: its library (checked, loaded once, all four entry points
// present) is asked for its class object of the control-factory interface, which makes the
// control. A class without either gives no handle (logged once per class) and the host
// shows NotInstalledArea in its place.
//
// UI thread only: a call from another thread is refused with RPC_E_WRONG_THREAD.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/ComResult.h"

class QWidget;

namespace tavix::ui {

// A record passed by address for the duration of a call: its kind (the contract's
// kRecordKind), the byte size of one record and how many lie at the address. The callee
// checks all three before it reads.
struct ControlRecord {
  const void* address = nullptr;
  int kind = 0;
  size_t size = 0;
  size_t count = 0;
};
// A buffer of the caller's that the callee writes into, at most capacity bytes.
struct ControlBuffer {
  void* address = nullptr;
  size_t capacity = 0;
};

// An argument or result: nothing, an integer (long, short, BOOL), a UTF-8 text, a record
// reference or a writable buffer.
using ControlValue = std::variant<std::monostate, int64_t, std::string, ControlRecord, ControlBuffer>;
using ControlArgs = std::vector<ControlValue>;

// The integer of a value, or the fallback when it holds none.
int64_t ControlInt(const ControlValue& value, int64_t fallback = 0);
// The text of a value, or "" when it holds none.
std::string ControlText(const ControlValue& value);

// A reference to count records of type R (a contract record with R::kRecordKind).
template <class R>
ControlRecord RecordOf(const R& record, size_t count = 1) {
  return ControlRecord{&record, R::kRecordKind, sizeof(R), count};
}
// The record of type R the value refers to, or null when it is no reference to one (wrong
// kind or size, no address, no record).
template <class R>
const R* RecordAs(const ControlValue& value) {
  const auto* record = std::get_if<ControlRecord>(&value);
  if (!record || !record->address || record->kind != R::kRecordKind || record->size != sizeof(R) ||
      record->count < 1) {
    return nullptr;
  }
  return static_cast<const R*>(record->address);
}

class ControlHandle {
 public:
  // An event: its dispatch id and arguments.
  using EventSink = std::function<void(int dispatchId, const ControlArgs& args)>;

  ControlHandle() = default;
  ControlHandle(const ControlHandle&) = delete;
  ControlHandle& operator=(const ControlHandle&) = delete;
  // Clears the sink: nothing is delivered once destruction began.
  virtual ~ControlHandle();

  // The control's window (made as a child of the parent the creator was given); null once
  // it is gone.
  virtual QWidget* Widget() const = 0;
  // Runs a method; false when the control has no such method or refuses the arguments
  // (result is then left as it was, and LastResult() says why).
  virtual bool Call(int dispatchId, const ControlArgs& args, ControlValue* result) = 0;
  virtual bool SetProperty(int dispatchId, const ControlValue& value) = 0;
  virtual bool GetProperty(int dispatchId, ControlValue* value) = 0;
  // The dispatch id of a member name or alias (without case); kDISPID_UNKNOWN when none.
  virtual int DispatchIdOf(const std::string& name) const;
  // Call by member name.
  bool CallByName(const std::string& name, const ControlArgs& args, ControlValue* result);

  // S_OK, or COM's number for the last refused call (DISP_E_MEMBERNOTFOUND,
  // DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW, RPC_E_WRONG_THREAD, ...).
  int32_t LastResult() const { return lastResult_; }

  // Where the control's events go (one sink; empty: dropped).
  void SetEventSink(EventSink sink) { sink_ = std::move(sink); }
  void ClearEventSink() { sink_ = nullptr; }
  bool HasEventSink() const { return static_cast<bool>(sink_); }
  // Delivers an event to the sink synchronously (the control's own side calls this). The
  // handler may call back into the control, replace or clear the sink, or delete the
  // handle's widget. Refused (logged) off the UI thread.
  void FireEvent(int dispatchId, const ControlArgs& args) const;

 protected:
  void SetLastResult(int32_t result) { lastResult_ = result; }

 private:
  EventSink sink_;
  int32_t lastResult_ = com::kS_OK;
};

// The class object a control library hands out for com::kControlFactoryInterface: it makes
// a control with its handle. Process-wide; never freed.
class IControlFactory {
 public:
  static constexpr const char* kInterface = com::kControlFactoryInterface;
  // A new control as a child of parent; the caller owns the handle. Null on failure.
  virtual ControlHandle* CreateControl(QWidget* parent) = 0;

 protected:
  ~IControlFactory() = default;
};

using ControlCreator = std::function<std::unique_ptr<ControlHandle>(QWidget* parent)>;

// The in-process creators, kept in a process slot (one table for the program and every
// library that links this layer). Class ids are compared without case and with or without
// their braces.
// Registers (or replaces) the creator of a class; false for an empty id or creator.
bool RegisterControlClass(const std::string& classId, ControlCreator creator);
// Removes it; false when none was registered.
bool UnregisterControlClass(const std::string& classId);
bool IsControlClassRegistered(const std::string& classId);

// A new control of the class as a child of parent, or null when neither an in-process
// creator nor a registered library makes one (logged once per class id, with the reason).
std::unique_ptr<ControlHandle> CreateControlByClassId(const std::string& classId, QWidget* parent);

// True on the thread that runs the application's event loop.
bool OnUiThread();

// The area a host shows where a control is missing: the translated "Control not
// installed" centred on a dark background, a child of parent.
QWidget* NotInstalledArea(QWidget* parent);

}  // namespace tavix::ui
