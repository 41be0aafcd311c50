#include "platform/com/ControlRegistration.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "platform/Log.h"
#include "platform/com/ComResult.h"

namespace tavix::com {
namespace {

std::mutex g_loadedMutex;
std::vector<void*> g_loaded;  // guarded by g_loadedMutex; never closed

std::string LoaderError() {
  const char* error = ::dlerror();
  return error ? error : "unknown error";
}

}  // namespace

ControlRegistrationResult RegisterControlFile(const std::string& path) {
  ControlRegistrationResult result;
  if (path.empty()) {
    result.detail = "no library named";
    return result;
  }
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    result.detail = LoaderError();
    TAVIX_LOG_WARN("cannot load " + path + ": " + result.detail);
    return result;
  }
  auto entry = reinterpret_cast<DllRegisterServerFn>(::dlsym(library, "DllRegisterServer"));
  if (!entry) {
    result.status = ControlRegistration::NoEntry;
    result.detail = path + " has no DllRegisterServer";
    TAVIX_LOG_WARN(result.detail);
    ::dlclose(library);
    return result;
  }
  result.registerResult = entry();
  if (result.registerResult < 0) {
    result.status = ControlRegistration::RegisterFailed;
    result.detail = path + ": DllRegisterServer failed with " + std::to_string(result.registerResult);
    TAVIX_LOG_WARN(result.detail);
    ::dlclose(library);
    return result;
  }
  result.status = ControlRegistration::Registered;
  std::lock_guard<std::mutex> lock(g_loadedMutex);
  g_loaded.push_back(library);
  return result;
}

int LoadedControlCount() {
  std::lock_guard<std::mutex> lock(g_loadedMutex);
  return static_cast<int>(g_loaded.size());
}

}  // namespace tavix::com
