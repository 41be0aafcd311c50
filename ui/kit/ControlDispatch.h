#pragma once
// The dispatch side of a control library: one table per control names its members (dispatch
// id, name, aliases, argument kinds and the thunk that calls the typed widget), and
// DispatchedControl makes the typed widget a ControlHandle over that table. The handle
// checks every call before the widget sees it: the member exists (DISP_E_MEMBERNOTFOUND),
// the argument count (DISP_E_BADPARAMCOUNT), each argument's kind, record kind and record
// size (DISP_E_TYPEMISMATCH), integer ranges (DISP_E_OVERFLOW: a long outside 32 bits, a
// short outside 16), and the thread (RPC_E_WRONG_THREAD). A refusal returns false and is
// logged with COM's number.
//
// The widget fires its events through its ControlEvents member; they reach the host's sink
// synchronously, and nothing reaches it once the handle is gone. Destroying the handle
// clears the sink, deletes the widget if it is still alive (its parent may have deleted it
// first; a widget with a parent is deleted by the event loop, or with the parent if that
// goes first) and releases the instance, so DllCanUnloadNow can tell.
//
// A library serves its control with DispatchControlClass<Widget> as its class object:
//   constexpr com::ClassObjectLibrary<ui::DispatchControlClass<CMyCtrl>> kLibrary{info, "my control"};
//   TAVIX_CONTROL_LIBRARY_ENTRY_POINTS(kLibrary)
// where CMyCtrl(QWidget* parent) has a public member `ui::ControlEvents events` and a static
// `const ui::DispatchTable<CMyCtrl>& Dispatch()`.
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/com/ComResult.h"
#include "ui/kit/ControlFactory.h"
#include "ui/kit/ModalService.h"

namespace tavix::ui {

// The kind of one argument or property value.
enum class ArgKind : uint8_t { Long, Short, Bool, Text, Record, Buffer };

struct ArgSpec {
  ArgKind kind = ArgKind::Long;
  int recordKind = 0;     // Record: the contract's kRecordKind
  size_t recordSize = 0;  // Record: sizeof the record
};

inline constexpr ArgSpec kLongArg{ArgKind::Long};
inline constexpr ArgSpec kShortArg{ArgKind::Short};
inline constexpr ArgSpec kBoolArg{ArgKind::Bool};
inline constexpr ArgSpec kTextArg{ArgKind::Text};
inline constexpr ArgSpec kBufferArg{ArgKind::Buffer};
template <class R>
constexpr ArgSpec RecordArg() {
  return ArgSpec{ArgKind::Record, R::kRecordKind, sizeof(R)};
}

// Checks a value against its kind; S_OK, or the refusal's number. Integers are kept as
// they are (in range), a BOOL becomes 0 or 1.
inline int32_t CheckArgument(const ArgSpec& spec, ControlValue& value) {
  switch (spec.kind) {
    case ArgKind::Long:
    case ArgKind::Short:
    case ArgKind::Bool: {
      auto* number = std::get_if<int64_t>(&value);
      if (!number) return com::kDISP_E_TYPEMISMATCH;
      if (spec.kind == ArgKind::Bool) {
        *number = *number != 0 ? 1 : 0;
        return com::kS_OK;
      }
      const int64_t low = spec.kind == ArgKind::Long ? std::numeric_limits<int32_t>::min()
                                                     : std::numeric_limits<int16_t>::min();
      const int64_t high = spec.kind == ArgKind::Long ? std::numeric_limits<int32_t>::max()
                                                      : std::numeric_limits<int16_t>::max();
      return *number < low || *number > high ? com::kDISP_E_OVERFLOW : com::kS_OK;
    }
    case ArgKind::Text:
      return std::holds_alternative<std::string>(value) ? com::kS_OK : com::kDISP_E_TYPEMISMATCH;
    case ArgKind::Record: {
      const auto* record = std::get_if<ControlRecord>(&value);
      if (!record || !record->address || record->count < 1 || record->kind != spec.recordKind ||
          record->size != spec.recordSize) {
        return com::kDISP_E_TYPEMISMATCH;
      }
      return com::kS_OK;
    }
    case ArgKind::Buffer: {
      const auto* buffer = std::get_if<ControlBuffer>(&value);
      if (!buffer || (buffer->capacity > 0 && !buffer->address)) return com::kDISP_E_TYPEMISMATCH;
      return com::kS_OK;
    }
  }
  return com::kDISP_E_TYPEMISMATCH;
}

// Checked arguments as the thunks read them.
inline int32_t ArgLong(const ControlArgs& args, size_t i) { return static_cast<int32_t>(ControlInt(args[i])); }
inline int16_t ArgShort(const ControlArgs& args, size_t i) { return static_cast<int16_t>(ControlInt(args[i])); }
inline bool ArgBool(const ControlArgs& args, size_t i) { return ControlInt(args[i]) != 0; }
inline const std::string& ArgText(const ControlArgs& args, size_t i) { return std::get<std::string>(args[i]); }
inline const ControlBuffer& ArgBuffer(const ControlArgs& args, size_t i) { return std::get<ControlBuffer>(args[i]); }
template <class R>
const R& ArgRecord(const ControlArgs& args, size_t i) {
  return *static_cast<const R*>(std::get<ControlRecord>(args[i]).address);
}

// One member of a control's dispatch interface.
template <class W>
struct DispatchMember {
  int dispatchId = 0;
  const char* name = "";
  std::vector<std::string> aliases;
  std::vector<ArgSpec> args;  // a method's arguments
  // A method: runs on the widget with checked arguments; its result (monostate: none).
  std::function<ControlValue(W&, const ControlArgs&)> call;
  // A property: its value's kind, getter and setter (either may be missing).
  ArgSpec property{};
  std::function<ControlValue(const W&)> get;
  std::function<void(W&, const ControlValue&)> set;
  bool IsProperty() const { return static_cast<bool>(get) || static_cast<bool>(set); }
};

// A method's entry.
template <class W>
DispatchMember<W> Method(int dispatchId, const char* name, std::vector<std::string> aliases, std::vector<ArgSpec> args,
                         std::function<ControlValue(W&, const ControlArgs&)> call) {
  DispatchMember<W> member;
  member.dispatchId = dispatchId;
  member.name = name;
  member.aliases = std::move(aliases);
  member.args = std::move(args);
  member.call = std::move(call);
  return member;
}
// A property's entry (get or set may be empty: write-only or read-only).
template <class W>
DispatchMember<W> Property(int dispatchId, const char* name, ArgSpec kind, std::function<ControlValue(const W&)> get,
                           std::function<void(W&, const ControlValue&)> set) {
  DispatchMember<W> member;
  member.dispatchId = dispatchId;
  member.name = name;
  member.property = kind;
  member.get = std::move(get);
  member.set = std::move(set);
  return member;
}

template <class W>
struct DispatchTable {
  const char* controlName = "";  // for the log
  std::vector<DispatchMember<W>> members;

  const DispatchMember<W>* Find(int dispatchId) const {
    for (const DispatchMember<W>& member : members) {
      if (member.dispatchId == dispatchId) return &member;
    }
    return nullptr;
  }
  int IdOf(const std::string& name) const {
    auto same = [](const std::string& a, const std::string& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
          return false;
        }
      }
      return true;
    };
    for (const DispatchMember<W>& member : members) {
      if (same(member.name, name)) return member.dispatchId;
      for (const std::string& alias : member.aliases) {
        if (same(alias, name)) return member.dispatchId;
      }
    }
    return com::kDISPID_UNKNOWN;
  }
};

// What the handle lends the widget's event source: the handle fires, the source forgets
// it when the handle goes.
class ControlEvents {
 public:
  ControlEvents() = default;
  ControlEvents(const ControlEvents&) = delete;
  ControlEvents& operator=(const ControlEvents&) = delete;

  // Fires the event into the host's sink, synchronously; nothing without a handle or sink.
  void Fire(int dispatchId, const ControlArgs& args) const {
    if (handle_) handle_->FireEvent(dispatchId, args);
  }
  bool Connected() const { return handle_ != nullptr; }
  void Attach(const ControlHandle* handle) { handle_ = handle; }

 private:
  const ControlHandle* handle_ = nullptr;
};

// The about box (dispatch id -552) through the modal seam.
inline void ShowControlAboutBox(QWidget* owner, const std::string& caption, const std::string& text) {
  ModalMessageBox(owner, text, caption, platform::MB_OK | platform::MB_ICONINFORMATION);
}

template <class W>
class DispatchedControl final : public ControlHandle {
 public:
  // Takes the widget; live (when set) counts the handle while it lives.
  DispatchedControl(W* widget, const DispatchTable<W>& table, std::atomic<int>* live = nullptr)
      : widget_(widget), table_(table), live_(live) {
    if (live_) ++*live_;
    if (widget_) widget_->events.Attach(this);
  }
  ~DispatchedControl() override {
    ClearEventSink();
    if (W* widget = widget_.data()) {
      widget->events.Attach(nullptr);
      if (widget->parentWidget()) {
        // The host is often in its own destructor here: deleting (or even hiding) its child
        // now would send it child and focus events while half of it is gone. Deleted by the
        // event loop, or with the host if that goes first.
        widget->deleteLater();
      } else {
        delete widget;
      }
    }
    if (live_) --*live_;
  }

  QWidget* Widget() const override { return widget_.data(); }

  bool Call(int dispatchId, const ControlArgs& args, ControlValue* result) override {
    const DispatchMember<W>* member = nullptr;
    const int32_t admitted = Admit(dispatchId, member);
    if (admitted != com::kS_OK) return Refuse(dispatchId, admitted);
    if (!member->call) return Refuse(dispatchId, com::kDISP_E_MEMBERNOTFOUND);
    if (args.size() != member->args.size()) return Refuse(dispatchId, com::kDISP_E_BADPARAMCOUNT);
    ControlArgs checked = args;
    for (size_t i = 0; i < checked.size(); ++i) {
      const int32_t verdict = CheckArgument(member->args[i], checked[i]);
      if (verdict != com::kS_OK) return Refuse(dispatchId, verdict);
    }
    SetLastResult(com::kS_OK);
    ControlValue value = member->call(*widget_, checked);  // may delete the widget
    if (result) *result = std::move(value);
    return true;
  }

  bool SetProperty(int dispatchId, const ControlValue& value) override {
    const DispatchMember<W>* member = nullptr;
    const int32_t admitted = Admit(dispatchId, member);
    if (admitted != com::kS_OK) return Refuse(dispatchId, admitted);
    if (!member->set) return Refuse(dispatchId, com::kDISP_E_MEMBERNOTFOUND);
    ControlValue checked = value;
    const int32_t verdict = CheckArgument(member->property, checked);
    if (verdict != com::kS_OK) return Refuse(dispatchId, verdict);
    SetLastResult(com::kS_OK);
    member->set(*widget_, checked);
    return true;
  }

  bool GetProperty(int dispatchId, ControlValue* value) override {
    const DispatchMember<W>* member = nullptr;
    const int32_t admitted = Admit(dispatchId, member);
    if (admitted != com::kS_OK) return Refuse(dispatchId, admitted);
    if (!member->get) return Refuse(dispatchId, com::kDISP_E_MEMBERNOTFOUND);
    SetLastResult(com::kS_OK);
    ControlValue got = member->get(*widget_);
    if (value) *value = std::move(got);
    return true;
  }

  int DispatchIdOf(const std::string& name) const override { return table_.IdOf(name); }

 private:
  // The thread, the widget and the member: S_OK, or the refusal.
  int32_t Admit(int dispatchId, const DispatchMember<W>*& member) const {
    if (!OnUiThread()) return com::kRPC_E_WRONG_THREAD;
    if (!widget_) return com::kE_FAIL;
    member = table_.Find(dispatchId);
    return member ? com::kS_OK : com::kDISP_E_MEMBERNOTFOUND;
  }
  bool Refuse(int dispatchId, int32_t result) {
    TAVIX_LOG_WARN(std::string(table_.controlName) + ": call " + std::to_string(dispatchId) + " refused (" +
                   com::HexResult(result) + ")");
    SetLastResult(result);
    return false;
  }

  QPointer<W> widget_;
  const DispatchTable<W>& table_;
  std::atomic<int>* live_;
};

// The class object of a control library whose control is the widget W: it serves
// IControlFactory and counts the live controls.
template <class W>
class DispatchControlClass final : public IControlFactory {
 public:
  static constexpr const char* kInterface = IControlFactory::kInterface;
  static DispatchControlClass* Instance() {
    static auto* object = new DispatchControlClass;
    return object;
  }
  static bool CanUnloadNow() { return Instance()->live_.load() == 0; }
  static int Live() { return Instance()->live_.load(); }

  ControlHandle* CreateControl(QWidget* parent) override {
    if (!OnUiThread()) return nullptr;
    return new DispatchedControl<W>(new W(parent), W::Dispatch(), &live_);
  }

 private:
  std::atomic<int> live_{0};
};

}  // namespace tavix::ui
