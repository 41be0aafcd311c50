/*
 * Keeps a locked map from registration name to library handle, so that a name is registered once,
 * DeleteAll can reach each stored handle, and a started proxy deletes its devices before it shuts
 * the library down.
 */
#include "core/CDevProxy.h"

#include <cstring>

#include "ui/base/CScopedLock.h"

namespace tavix {

CDevProxy::CDevProxy(const RelayHubApi& api) : api_(api) { lock_.Init(); }

CDevProxy::~CDevProxy() {
  if (state_ == 1) {
    DeleteAll();
    Cleanup();
  }
}

int CDevProxy::Init() {
  if (state_ == 0) state_ = api_.Init();
  return state_;
}

void CDevProxy::Cleanup() {
  if (state_ != 1) return;
  api_.Cleanup();
  state_ = 0;
}

int CDevProxy::AddDevice(int kind, const ProxyDeviceRecord& record) {
  // strnlen bounds the read, since a name that fills its whole array has no terminator.
  const std::string name(record.registrationName, strnlen(record.registrationName, sizeof(record.registrationName)));
  CScopedLock lock(lock_);
  if (devices_.count(name) != 0) return -1;
  const ProxyDeviceHandle handle = api_.AddDevice(kind, &record);
  if (handle == 0) return -1;
  devices_.emplace(name, handle);
  return 0;
}

int CDevProxy::DeleteAll() {
  CScopedLock lock(lock_);
  for (const auto& [name, handle] : devices_) api_.DeleteDevice(handle);
  devices_.clear();
  return 0;
}

size_t CDevProxy::DeviceCount() {
  CScopedLock lock(lock_);
  return devices_.size();
}

}  // namespace tavix
