// A control library that only registers: its class id is recorded, but the class is not
// available yet (DllGetClassObject refuses it). Built once per control, with the class id,
// ProgID and name as compile definitions.
#include <dlfcn.h>
#include <strings.h>

#include <cstdint>
#include <string>

#include "platform/com/ComRegistry.h"
#include "platform/com/ComResult.h"

#if !defined(PLACEHOLDER_CLASS_ID) || !defined(PLACEHOLDER_PROG_ID)
#error "PLACEHOLDER_CLASS_ID and PLACEHOLDER_PROG_ID must be defined"
#endif

#define PLACEHOLDER_API extern "C" __attribute__((visibility("default")))

namespace {

// An address inside this library, for its own path.
int g_anchor = 0;

std::string LibraryPath() {
  Dl_info info{};
  if (::dladdr(&g_anchor, &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

}  // namespace

PLACEHOLDER_API int32_t DllRegisterServer(void) {
  const std::string path = LibraryPath();
  if (path.empty()) return tavix::com::kSELFREG_E_CLASS;
  return TavixRegisterClass(PLACEHOLDER_CLASS_ID, PLACEHOLDER_PROG_ID, path.c_str());
}

PLACEHOLDER_API int32_t DllUnregisterServer(void) { return TavixUnregisterClass(PLACEHOLDER_CLASS_ID); }

PLACEHOLDER_API int32_t DllGetClassObject(const char* classId, const char* interfaceId, void** object) {
  (void)classId;
  (void)interfaceId;
  if (!object) return tavix::com::kE_POINTER;
  *object = nullptr;
  return tavix::com::kCLASS_E_CLASSNOTAVAILABLE;
}

PLACEHOLDER_API int32_t DllCanUnloadNow(void) { return tavix::com::kS_OK; }
