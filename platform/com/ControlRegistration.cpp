/*
 * Loads control libraries and calls their entry points, to register them or to get a class object.
 * Both uses go through LoadControlLibrary, which checks the path, then takes the library from a
 * list shared by the process or opens it and adds it there. One mutex guards that list, and
 * callers receive pointers into its elements. A class object request starts at the registry, which
 * names the library for the class id.
 */
#include "platform/com/ControlRegistration.h"

#include <dlfcn.h>

#include <list>
#include <mutex>

#include "platform/Log.h"
#include "platform/com/ComRegistry.h"

namespace tavix::com {
namespace {

struct LoadedLibrary {
  void* handle = nullptr;
  ControlLibraryEntries entries;
};

// Recursive because RegisterControlFile holds it while LoadControlLibrary locks it again on the
// same thread.
std::recursive_mutex g_loadedMutex;
std::list<LoadedLibrary> g_loaded;  // guarded by g_loadedMutex; never closed, addresses stable

std::string LoaderError() {
  // dlerror clears the error it reports, so it is called once and its text kept.
  const char* error = ::dlerror();
  return error ? error : "unknown error";
}

// Compares resolved paths, so a library reached through different links is found as one entry.
// Caller holds g_loadedMutex.
LoadedLibrary* FindLoaded(const std::string& realPath) {
  for (LoadedLibrary& library : g_loaded) {
    if (library.entries.path == realPath) return &library;
  }
  return nullptr;
}

// Opens the checked library and reads its four entries; the handle is closed again when
// one is missing. Caller holds g_loadedMutex.
bool Open(const std::string& realPath, LoadedLibrary& library, std::string& reason, ControlRegistration& status) {
  // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL keeps
  // the library's symbols out of the lookups of those loaded later, which matters as control
  // libraries export the same four names.
  void* handle = ::dlopen(realPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    reason = LoaderError();
    status = ControlRegistration::LoadFailed;
    return false;
  }
  // Filled in before the entries are checked, so on a false return the caller must drop the
  // object: its handle is closed by then.
  library.handle = handle;
  library.entries.path = realPath;
  struct Entry {
    const char* name;
    void* address;
  } entries[] = {{"DllRegisterServer", ::dlsym(handle, "DllRegisterServer")},
                 {"DllUnregisterServer", ::dlsym(handle, "DllUnregisterServer")},
                 {"DllGetClassObject", ::dlsym(handle, "DllGetClassObject")},
                 {"DllCanUnloadNow", ::dlsym(handle, "DllCanUnloadNow")}};
  std::string missing;
  for (const Entry& entry : entries) {
    if (!entry.address) missing += (missing.empty() ? "" : ", ") + std::string(entry.name);
  }
  if (!missing.empty()) {
    reason = realPath + " lacks " + missing;
    status = ControlRegistration::NoEntry;
    ::dlclose(handle);
    return false;
  }
  // The indexes follow the order of the table above; the two have to change together.
  library.entries.registerServer = reinterpret_cast<DllRegisterServerFn>(entries[0].address);
  library.entries.unregisterServer = reinterpret_cast<DllUnregisterServerFn>(entries[1].address);
  library.entries.getClassObject = reinterpret_cast<DllGetClassObjectFn>(entries[2].address);
  library.entries.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(entries[3].address);
  return true;
}

}  // namespace

const ControlLibraryEntries* LoadControlLibrary(const std::string& path, std::string* reason,
                                                ControlRegistration* status) {
  std::string why;
  // Stays Refused when the path check fails; Open replaces it when loading fails.
  ControlRegistration state = ControlRegistration::Refused;
  const std::string real = CheckLibraryPath(path, &why);
  const ControlLibraryEntries* found = nullptr;
  if (!real.empty()) {
    std::lock_guard<std::recursive_mutex> lock(g_loadedMutex);
    if (LoadedLibrary* loaded = FindLoaded(real)) {
      found = &loaded->entries;
    } else {
      LoadedLibrary library;
      // Added to the list only after Open succeeds, and the pointer is taken from the list
      // element, not from the local object.
      if (Open(real, library, why, state)) found = &g_loaded.emplace_back(std::move(library)).entries;
    }
  }
  // Here the status only says that the library is loaded; its DllRegisterServer has not been
  // called.
  if (found) state = ControlRegistration::Registered;
  if (reason) *reason = why;
  if (status) *status = state;
  return found;
}

ControlRegistrationResult RegisterControlFile(const std::string& path) {
  ControlRegistrationResult result;
  // Held for the whole registration, so that the size taken next can tell whether this very call
  // added the library.
  std::lock_guard<std::recursive_mutex> lock(g_loadedMutex);
  const size_t before = g_loaded.size();
  const ControlLibraryEntries* library = LoadControlLibrary(path, &result.detail, &result.status);
  if (!library) {
    TAVIX_LOG_WARN("control library not loaded: " + result.detail);
    return result;
  }
  result.registerResult = library->registerServer();
  // Only negative results are failures, so S_FALSE (1) counts as registered.
  if (result.registerResult < 0) {
    result.status = ControlRegistration::RegisterFailed;
    result.detail = path + ": DllRegisterServer failed with " + HexResult(result.registerResult);
    TAVIX_LOG_WARN(result.detail);
    if (g_loaded.size() > before) {  // loaded for this registration only
      ::dlclose(g_loaded.back().handle);
      g_loaded.pop_back();
    }
    return result;
  }
  result.status = ControlRegistration::Registered;
  return result;
}

int32_t GetClassObject(const std::string& classId, const char* interfaceId, void** object, std::string* reason) {
  if (!object) return kE_POINTER;
  *object = nullptr;
  // A malformed class id also gives "" and is reported as not registered.
  const std::string library = LookupClassLibrary(classId);
  if (library.empty()) {
    if (reason) *reason = "not registered";
    return kREGDB_E_CLASSNOTREG;
  }
  std::string why;
  const ControlLibraryEntries* entries = LoadControlLibrary(library, &why);
  if (!entries) {
    if (reason) *reason = why;
    return kCO_E_DLLNOTFOUND;
  }
  const int32_t result = entries->getClassObject(NormalClassId(classId).c_str(), interfaceId, object);
  // Success without an object is treated as a failure too: S_OK with a null object becomes E_FAIL,
  // "0x80004005" in the reason.
  if (result < 0 || !*object) {
    *object = nullptr;
    if (reason) *reason = entries->path + " offers no class object: " + HexResult(result < 0 ? result : kE_FAIL);
    return result < 0 ? result : kE_FAIL;
  }
  if (reason) reason->clear();
  return kS_OK;
}

// Waits while another thread is inside RegisterControlFile, which keeps the mutex during the
// library's own registration.
int LoadedControlCount() {
  std::lock_guard<std::recursive_mutex> lock(g_loadedMutex);
  return static_cast<int>(g_loaded.size());
}

}  // namespace tavix::com
