#pragma once
// Self-registration of a control library: load it, look up DllRegisterServer, call it.
// A registered library stays loaded for the life of the process; one that fails after
// loading is closed again.
#include <cstdint>
#include <string>

#include "platform/com/ComExport.h"

namespace tavix::com {

enum class ControlRegistration {
  Registered,
  LoadFailed,     // the library cannot be loaded
  NoEntry,        // it has no DllRegisterServer
  RegisterFailed  // DllRegisterServer returned a negative result
};

struct ControlRegistrationResult {
  ControlRegistration status = ControlRegistration::LoadFailed;
  int32_t registerResult = 0;  // DllRegisterServer's result when it ran
  std::string detail;          // the loader's or the entry's complaint, for the log
  bool Ok() const { return status == ControlRegistration::Registered; }
};

// Loads the library at path (an absolute path; a bare name is looked up by the system's
// library search) and runs its registration.
TAVIX_COM_API ControlRegistrationResult RegisterControlFile(const std::string& path);

// The libraries registered so far and kept loaded, in order.
TAVIX_COM_API int LoadedControlCount();

}  // namespace tavix::com
