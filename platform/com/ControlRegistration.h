#pragma once
// Loading of control libraries, for their self-registration and for making their
// controls. A library is loaded only when CheckLibraryPath accepts it and it exports all
// four entry points (DllRegisterServer, DllUnregisterServer, DllGetClassObject,
// DllCanUnloadNow); each library is loaded once (by its resolved path) and stays loaded for
// the life of the process. One loaded only for a registration that fails is closed again.
#include <cstdint>
#include <string>

#include "platform/com/ComExport.h"
#include "platform/com/ComResult.h"

namespace tavix::com {

enum class ControlRegistration {
  Registered,
  Refused,        // the path is not a regular file inside the module folder
  LoadFailed,     // the library cannot be loaded
  NoEntry,        // it lacks one of the four entry points
  RegisterFailed  // DllRegisterServer returned a negative result
};

struct ControlRegistrationResult {
  ControlRegistration status = ControlRegistration::LoadFailed;
  int32_t registerResult = 0;  // DllRegisterServer's result when it ran
  std::string detail;          // the loader's or the entry's complaint, for the log
  bool Ok() const { return status == ControlRegistration::Registered; }
};

// The entry points of a loaded library.
struct ControlLibraryEntries {
  std::string path;  // resolved
  DllRegisterServerFn registerServer = nullptr;
  DllUnregisterServerFn unregisterServer = nullptr;
  DllGetClassObjectFn getClassObject = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;
};

// Loads the library at path (checked; a bare name is refused) and runs its registration.
// Logged when it fails.
TAVIX_COM_API ControlRegistrationResult RegisterControlFile(const std::string& path);

// The library's entry points, loading it on first use; null (with the reason, and status
// Refused, LoadFailed or NoEntry) when it is refused. Not logged. Thread-safe.
TAVIX_COM_API const ControlLibraryEntries* LoadControlLibrary(const std::string& path, std::string* reason = nullptr,
                                                              ControlRegistration* status = nullptr);

// The class object of a registered class for the interface: looks the class up in the
// registry, loads its library and asks its DllGetClassObject. S_OK with *object set;
// REGDB_E_CLASSNOTREG when the class is not recorded; CO_E_DLLNOTFOUND when its library is
// refused, cannot be loaded or lacks an entry; else the library's answer (for example
// CLASS_E_CLASSNOTAVAILABLE or E_NOINTERFACE). The reason says which, for the log.
TAVIX_COM_API int32_t GetClassObject(const std::string& classId, const char* interfaceId, void** object,
                                     std::string* reason = nullptr);

// The libraries loaded so far and kept.
TAVIX_COM_API int LoadedControlCount();

}  // namespace tavix::com
