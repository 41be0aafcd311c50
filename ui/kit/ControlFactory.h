#pragma once
// Controls made by class id. A host asks CreateControlByClassId for a control and gets a
// generic handle: the control's widget, calls and properties by dispatch id with variant
// arguments, and its events through one callback. Typed wrappers over the handle live with
// the windows that host them. The component layer registers a creator per class id; a
// class without one gives no handle, and the host shows NotInstalledArea in its place.
//
// UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class QWidget;

namespace tavix::ui {

// An argument or result: nothing, an integer (long, short, BOOL), a UTF-8 text, or the
// address of a record that lives for the duration of the call.
using ControlValue = std::variant<std::monostate, int64_t, std::string, const void*>;
using ControlArgs = std::vector<ControlValue>;

// The integer of a value, or the fallback when it holds none.
int64_t ControlInt(const ControlValue& value, int64_t fallback = 0);
// The text of a value, or "" when it holds none.
std::string ControlText(const ControlValue& value);

class ControlHandle {
 public:
  // An event: its dispatch id and arguments.
  using EventSink = std::function<void(int dispatchId, const ControlArgs& args)>;

  virtual ~ControlHandle();

  // The control's window (made as a child of the parent the creator was given).
  virtual QWidget* Widget() const = 0;
  // Runs a method; false when the control has no such method or refuses the arguments
  // (result is then left as it was).
  virtual bool Call(int dispatchId, const ControlArgs& args, ControlValue* result) = 0;
  virtual bool SetProperty(int dispatchId, const ControlValue& value) = 0;
  virtual bool GetProperty(int dispatchId, ControlValue* value) = 0;

  // Where the control's events go (one sink; empty: dropped).
  void SetEventSink(EventSink sink) { sink_ = std::move(sink); }
  // Delivers an event to the sink (the control's own side calls this).
  void FireEvent(int dispatchId, const ControlArgs& args) const;

 private:
  EventSink sink_;
};

using ControlCreator = std::function<std::unique_ptr<ControlHandle>(QWidget* parent)>;

// Class ids are compared without case and with or without their braces.
// Registers (or replaces) the creator of a class; false for an empty id or creator.
bool RegisterControlClass(const std::string& classId, ControlCreator creator);
// Removes it; false when none was registered.
bool UnregisterControlClass(const std::string& classId);
bool IsControlClassRegistered(const std::string& classId);

// A new control of the class as a child of parent, or null when the class has no creator
// or its creator made none (logged once per class id).
std::unique_ptr<ControlHandle> CreateControlByClassId(const std::string& classId, QWidget* parent);

// The area a host shows where a control is missing: the translated "Control not
// installed" centred on a dark background, a child of parent.
QWidget* NotInstalledArea(QWidget* parent);

}  // namespace tavix::ui
