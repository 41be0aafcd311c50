#pragma once
// Result values of the component layer's entry points (COM's numbers: negative is a
// failure).
#include <cstdint>
#include <string>

namespace tavix::com {

inline constexpr int32_t kS_OK = 0;
inline constexpr int32_t kS_FALSE = 1;
inline constexpr int32_t kE_INVALIDARG = static_cast<int32_t>(0x80070057u);
inline constexpr int32_t kE_POINTER = static_cast<int32_t>(0x80004003u);
inline constexpr int32_t kE_ACCESSDENIED = static_cast<int32_t>(0x80070005u);
inline constexpr int32_t kE_FAIL = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kSELFREG_E_TYPELIB = static_cast<int32_t>(0x80040200u);
inline constexpr int32_t kSELFREG_E_CLASS = static_cast<int32_t>(0x80040201u);
inline constexpr int32_t kCLASS_E_CLASSNOTAVAILABLE = static_cast<int32_t>(0x80040111u);
inline constexpr int32_t kE_NOINTERFACE = static_cast<int32_t>(0x80004002u);
// The library cannot be loaded, lies outside the module folder or lacks an entry point.
inline constexpr int32_t kCO_E_DLLNOTFOUND = static_cast<int32_t>(0x8004015Fu);
inline constexpr int32_t kREGDB_E_CLASSNOTREG = static_cast<int32_t>(0x80040154u);
// Refusals of a dispatched call.
inline constexpr int32_t kDISP_E_MEMBERNOTFOUND = static_cast<int32_t>(0x80020003u);
inline constexpr int32_t kDISP_E_TYPEMISMATCH = static_cast<int32_t>(0x80020005u);
inline constexpr int32_t kDISP_E_OVERFLOW = static_cast<int32_t>(0x8002000Au);
inline constexpr int32_t kDISP_E_BADPARAMCOUNT = static_cast<int32_t>(0x8002000Eu);
inline constexpr int32_t kRPC_E_WRONG_THREAD = static_cast<int32_t>(0x8001010Eu);
// The dispatch id of a name no member has.
inline constexpr int kDISPID_UNKNOWN = -1;
// The dispatch id of every control's about box.
inline constexpr int kDISPID_ABOUTBOX = -552;

// The interface a class object is asked for by the older kit (the video grid and the day
// bar serve only this one: their class object makes bare widgets).
inline constexpr const char* kClassFactoryInterface = "IClassFactory";
// The interface of a class object that makes controls with a dispatch interface and
// events. The number changes with every change of the handle's layout; a library built
// against another one answers E_NOINTERFACE.
inline constexpr const char* kControlFactoryInterface = "ITavixControlFactory.2";

// The entry points every control library exports with C linkage.
using DllRegisterServerFn = int32_t (*)();
using DllUnregisterServerFn = int32_t (*)();
using DllGetClassObjectFn = int32_t (*)(const char* classId, const char* interfaceId, void** object);
using DllCanUnloadNowFn = int32_t (*)();

// A result as COM writes it: "0x80020005".
inline std::string HexResult(int32_t result) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x00000000";
  uint32_t value = static_cast<uint32_t>(result);
  for (int i = 9; i >= 2; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return text;
}

}  // namespace tavix::com
