#pragma once
// The four registration entry points of the control library (C linkage, COM's result
// values), and its class object. Registration records class id -> library path in the
// component registry file of the program folder ("ComRegistry.ini", section
// "CLSID\{class id}", key "InprocServer32"), only for a library inside the module folder.
#include <cstdint>

#include "platform/com/ComRegistry.h"
#include "platform/com/ComResult.h"
#include "sdk/vistagrid/VistagridExport.h"

class QWidget;

namespace tavix::vistagrid {

// COM's result values, as the component layer has them.
using com::kCLASS_E_CLASSNOTAVAILABLE;
using com::kE_ACCESSDENIED;
using com::kE_NOINTERFACE;
using com::kE_POINTER;
using com::kS_FALSE;
using com::kS_OK;
using com::kSELFREG_E_CLASS;
using com::kClassFactoryInterface;
using com::kRegistryFileName;

// The class object: makes controls (widgets of class CVistagrid) and keeps the library
// loaded while locked. Process-wide; never freed.
class IVistagridClassObject {
 public:
  virtual ~IVistagridClassObject() = default;
  // A new control as a child of parent (may be null); null on failure.
  virtual QWidget* CreateInstance(QWidget* parent) = 0;
  virtual void LockServer(bool lock) = 0;
};

}  // namespace tavix::vistagrid

extern "C" {
// Records the class; S_OK, or a negative value when the library lies outside the module
// folder or the registry file cannot be written.
VISTAGRID_API int32_t DllRegisterServer(void);
VISTAGRID_API int32_t DllUnregisterServer(void);
// classId: the class id text (braces, any case); interfaceId: "IClassFactory" or null.
VISTAGRID_API int32_t DllGetClassObject(const char* classId, const char* interfaceId, void** object);
// S_OK when no control is alive and the class object is not locked, else S_FALSE.
VISTAGRID_API int32_t DllCanUnloadNow(void);
}
