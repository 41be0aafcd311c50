#pragma once
// The proxy library loaded from copies in a test folder, so that it loads its own copy of
// the plug-in beside it (apart from the plug-in this test program links).
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "libs/relayhub/RelayHub.h"

namespace tavix::enrollee::test {

// The built libraries lie in bin/ beside the tests' folder.
inline std::filesystem::path BuiltLibrary(const std::string& name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / name;
}

class ProxyLibrary {
 public:
  explicit ProxyLibrary(const std::filesystem::path& folder) {
    std::error_code error;
    for (const char* name : {"librelayhub.so", "libenrollee.so"}) {
      std::filesystem::copy_file(BuiltLibrary(name), folder / name,
                                 std::filesystem::copy_options::overwrite_existing, error);
      if (error) return;
    }
    module_ = dlopen((folder / "librelayhub.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) return;
    init = reinterpret_cast<decltype(init)>(dlsym(module_, "PROXY_Init"));
    cleanup = reinterpret_cast<decltype(cleanup)>(dlsym(module_, "PROXY_Cleanup"));
    addEx = reinterpret_cast<decltype(addEx)>(dlsym(module_, "PROXY_AddDeviceEx"));
    remove = reinterpret_cast<decltype(remove)>(dlsym(module_, "PROXY_DeleteDevice"));
    status = reinterpret_cast<decltype(status)>(dlsym(module_, "PROXY_QueryDeviceStatus"));
    lastError = reinterpret_cast<decltype(lastError)>(dlsym(module_, "PROXY_GetLastError"));
  }
  // A test that stops early still stops the proxy before its library goes.
  ~ProxyLibrary() {
    if (started_) cleanup();
    if (module_) dlclose(module_);
  }
  ProxyLibrary(const ProxyLibrary&) = delete;
  ProxyLibrary& operator=(const ProxyLibrary&) = delete;

  int32_t Start() {
    const int32_t result = init();
    started_ = result == 1;
    return result;
  }
  int32_t Stop() {
    started_ = false;
    return cleanup();
  }
  bool ok() const { return init && cleanup && addEx && remove && status && lastError; }

  int32_t (*init)() = nullptr;
  int32_t (*cleanup)() = nullptr;
  ProxyDeviceHandle (*addEx)(int32_t, const ProxyDeviceRecord*, int32_t) = nullptr;
  int32_t (*remove)(ProxyDeviceHandle) = nullptr;
  int32_t (*status)(ProxyDeviceHandle, ProxyDeviceStatus*) = nullptr;
  uint32_t (*lastError)() = nullptr;

 private:
  void* module_ = nullptr;
  bool started_ = false;
};

}  // namespace tavix::enrollee::test
