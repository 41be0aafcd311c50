#pragma once
// The four registration entry points of the control library (C linkage, COM's result
// values), and its class object. Registration records class id -> library path in the
// component registry file of the program folder ("ComRegistry.ini", section
// "CLSID\{class id}", key "InprocServer32"), only for a library inside the module folder.
#include <cstdint>

#include "sdk/chronosel/ChronoselExport.h"

class QWidget;

namespace tavix::chronosel {

inline constexpr int32_t kS_OK = 0;
inline constexpr int32_t kS_FALSE = 1;
inline constexpr int32_t kE_NOINTERFACE = static_cast<int32_t>(0x80004002u);
inline constexpr int32_t kE_POINTER = static_cast<int32_t>(0x80004003u);
inline constexpr int32_t kE_ACCESSDENIED = static_cast<int32_t>(0x80070005u);
inline constexpr int32_t kSELFREG_E_CLASS = static_cast<int32_t>(0x80040201u);
inline constexpr int32_t kCLASS_E_CLASSNOTAVAILABLE = static_cast<int32_t>(0x80040111u);
inline constexpr const char* kClassFactoryInterface = "IClassFactory";
inline constexpr const char* kRegistryFileName = "ComRegistry.ini";

// The class object: makes controls (widgets of class CChronosel) and keeps the library
// loaded while locked. Process-wide; never freed.
class IChronoselClassObject {
 public:
  virtual ~IChronoselClassObject() = default;
  // A new control as a child of parent (may be null); null on failure.
  virtual QWidget* CreateInstance(QWidget* parent) = 0;
  virtual void LockServer(bool lock) = 0;
};

}  // namespace tavix::chronosel

extern "C" {
// Records the class; S_OK, or a negative value when the library lies outside the module
// folder or the registry file cannot be written.
CHRONOSEL_API int32_t DllRegisterServer(void);
CHRONOSEL_API int32_t DllUnregisterServer(void);
// classId: the class id text (braces, any case); interfaceId: "IClassFactory" or null.
CHRONOSEL_API int32_t DllGetClassObject(const char* classId, const char* interfaceId, void** object);
// S_OK when no control is alive and the class object is not locked, else S_FALSE.
CHRONOSEL_API int32_t DllCanUnloadNow(void);
}
