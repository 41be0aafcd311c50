#pragma once
// The device proxy library as the core uses it: started once, one proxy device per
// registration name.
#include <cstdint>
#include <map>
#include <string>

#include "core/RelayHubApi.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CDevProxy {
 public:
  explicit CDevProxy(const RelayHubApi& api);
  virtual ~CDevProxy();
  CDevProxy(const CDevProxy&) = delete;
  CDevProxy& operator=(const CDevProxy&) = delete;

  // Starts the library when it is not started; the library's result becomes the state.
  int Init();
  void Cleanup();
  // 0, or -1 when the registration name (the record's card serial text) is already in use
  // or the library refuses the device.
  int AddDevice(int kind, const ProxyDeviceRecord& record);
  int DeleteAll();
  // Log off: the operator's devices leave the proxy library (the next login registers its
  // own). 0.
  int RemoveAllDevices() { return DeleteAll(); }
  int State() const { return state_; }
  size_t DeviceCount();

 private:
  const RelayHubApi& api_;
  int state_ = 0;  // UI thread
  CSectionLock lock_;
  std::map<std::string, ProxyDeviceHandle> devices_;  // guarded by lock_
};

}  // namespace tavix
