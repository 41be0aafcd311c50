/*
 * Puts readable names on network SDK entry points that the table lists only by ordinal. Each
 * method makes one call through api_, which must already be set, with its arguments in unchanged
 * order, and returns the SDK's result as it is. Retries and error handling therefore stay with the
 * caller.
 */
#include "core/NetSdkOps.h"

namespace tavix {

int32_t NetSdkOps::SetStreamEventCallback(NetSdkStreamEventCallback callback, intptr_t user) const {
  return api_->Ordinal157(callback, user);
}

int32_t NetSdkOps::StartNotifications(int32_t login) const { return api_->Ordinal85(login); }

int32_t NetSdkOps::StartAlarmReports(int32_t login) const { return api_->Ordinal8(login); }

int32_t NetSdkOps::ShutdownDevice(int32_t login) const { return api_->Ordinal82(login); }

int32_t NetSdkOps::ReadCompactDeviceLog(int32_t login, int32_t logType, void* buffer, uint32_t size,
                                        uint32_t* length, int32_t* more, int32_t waitMs) const {
  return api_->Ordinal112(login, logType, buffer, size, length, more, waitMs);
}

// No size is passed, so the SDK cannot learn the buffer's capacity; the caller must provide enough
// room. The same holds for ReadAccounts.
int32_t NetSdkOps::ReadAccountsShort(int32_t login, void* buffer, int32_t waitMs) const {
  return api_->Ordinal57(login, buffer, waitMs);
}

int32_t NetSdkOps::ReadAccounts(int32_t login, void* buffer, int32_t waitMs) const {
  return api_->Ordinal124(login, buffer, waitMs);
}

// Unlike ReadTypedList, this call takes no wait time.
int32_t NetSdkOps::WriteTypedList(int32_t login, int32_t type, const void* buffer, uint32_t size) const {
  return api_->Ordinal77(login, type, buffer, size);
}

int32_t NetSdkOps::ReadTypedList(int32_t login, int32_t type, void* buffer, uint32_t size, int32_t* count,
                                 int32_t waitMs) const {
  return api_->Ordinal78(login, type, buffer, size, count, waitMs);
}

int32_t NetSdkOps::SetGpsCallback(NetSdkGpsCallback callback, intptr_t user) const {
  return api_->Ordinal114(callback, user);
}

int32_t NetSdkOps::SetGpsReports(int32_t login, int32_t on, intptr_t keepTime, intptr_t interval) const {
  return api_->Ordinal117(login, on, keepTime, interval);
}

}  // namespace tavix
