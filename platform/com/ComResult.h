#pragma once
// Result values of the component layer's entry points (COM's numbers: negative is a
// failure).
#include <cstdint>

namespace tavix::com {

inline constexpr int32_t kS_OK = 0;
inline constexpr int32_t kS_FALSE = 1;
inline constexpr int32_t kE_INVALIDARG = static_cast<int32_t>(0x80070057u);
inline constexpr int32_t kE_POINTER = static_cast<int32_t>(0x80004003u);
inline constexpr int32_t kE_ACCESSDENIED = static_cast<int32_t>(0x80070005u);
inline constexpr int32_t kSELFREG_E_CLASS = static_cast<int32_t>(0x80040201u);
inline constexpr int32_t kCLASS_E_CLASSNOTAVAILABLE = static_cast<int32_t>(0x80040111u);
inline constexpr int32_t kE_NOINTERFACE = static_cast<int32_t>(0x80004002u);
// The interface a class object is asked for.
inline constexpr const char* kClassFactoryInterface = "IClassFactory";

// The entry points every control library exports with C linkage.
using DllRegisterServerFn = int32_t (*)();
using DllUnregisterServerFn = int32_t (*)();
using DllGetClassObjectFn = int32_t (*)(const char* classId, const char* interfaceId, void** object);
using DllCanUnloadNowFn = int32_t (*)();

}  // namespace tavix::com
