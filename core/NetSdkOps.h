#pragma once
// The network SDK operations the core uses, under meaningful names. This is the only place
// in the core that names the SDK's numbered entry points; every call goes through the
// entry-point table it is given (core/NetSdkApi.h), so a test can count or fail calls.
#include <cstdint>

#include "core/NetSdkApi.h"

namespace tavix {

class NetSdkOps {
 public:
  explicit NetSdkOps(const NetSdkApi* api) : api_(api != nullptr ? api : &RealNetSdkApi()) {}
  const NetSdkApi& api() const { return *api_; }

  // Lifecycle and callbacks.
  int32_t Init(NetSdkDisconnectCallback callback, intptr_t user) const { return api_->Init(callback, user); }
  void Cleanup() const { api_->Cleanup(); }
  int32_t SetNetworkParam(const NetSdkNetworkParam& param) const { return api_->SetNetworkParam(&param); }
  int32_t SetMessageCallback(NetSdkMessageCallback callback, intptr_t user) const {
    return api_->SetMessageCallback(callback, user);
  }
  // Stream events (kinds 1 to 4) of live, playback and download streams.
  int32_t SetStreamEventCallback(NetSdkStreamEventCallback callback, intptr_t user) const;
  int32_t GetLastError() const { return api_->GetLastError(); }

  // Login road.
  int32_t QueryDdnsAddress(const char* server, uint16_t port, const char* name, int32_t nameLength,
                           char* address) const {
    return api_->QueryDdnsAddress(server, port, name, nameLength, 0, 0, address);
  }
  int32_t LoginEx(const char* address, uint16_t port, const char* user, const char* password, int32_t mode,
                  NetSdkDeviceInfo* info, int32_t* error) const {
    return api_->LoginEx(address, port, user, password, mode, nullptr, info, error);
  }
  int32_t Logout(int32_t login) const { return api_->Logout(login); }
  int32_t GetDevConfig(int32_t login, int32_t block, void* buffer, uint32_t size, uint32_t* length,
                       int32_t waitMs) const {
    return api_->GetDevConfig(login, block, buffer, size, length, waitMs);
  }
  int32_t QueryDevState(int32_t login, int32_t type, void* buffer, uint32_t size, uint32_t* length,
                        int32_t waitMs) const {
    return api_->QueryDevState(login, type, buffer, size, length, waitMs);
  }
  int32_t QueryChannelNames(int32_t login, void* buffer, uint32_t size, int32_t* count, int32_t waitMs) const {
    return api_->QueryChannelNames(login, buffer, size, count, waitMs);
  }
  // Device messages: the notification subscriptions (protocol level 5 and above) or the
  // old-style alarm reports (below 5). One of them ends every successful login.
  int32_t StartNotifications(int32_t login) const;
  int32_t StartAlarmReports(int32_t login) const;

  // Device control.
  int32_t RebootDevice(int32_t login) const { return api_->RebootDevice(login); }
  int32_t ShutdownDevice(int32_t login) const;
  int32_t ControlDevice(int32_t login, int32_t type, const void* buffer, int32_t waitMs) const {
    return api_->ControlDevice(login, type, buffer, waitMs);
  }

  // Talk.
  int32_t StopAudioCapture() const { return api_->StopAudioCapture(); }
  int32_t StopTalk(int32_t talk) const { return api_->StopTalk(talk); }

  // Device log and account, list and GPS records of the configuration pages.
  int32_t ReadCompactDeviceLog(int32_t login, int32_t logType, void* buffer, uint32_t size, uint32_t* length,
                               int32_t* more, int32_t waitMs) const;
  int32_t ReadAccountsShort(int32_t login, void* buffer, int32_t waitMs) const;
  int32_t ReadAccounts(int32_t login, void* buffer, int32_t waitMs) const;
  int32_t WriteTypedList(int32_t login, int32_t type, const void* buffer, uint32_t size) const;
  int32_t ReadTypedList(int32_t login, int32_t type, void* buffer, uint32_t size, int32_t* count,
                        int32_t waitMs) const;
  int32_t SetGpsCallback(NetSdkGpsCallback callback, intptr_t user) const;
  int32_t SetGpsReports(int32_t login, int32_t on, intptr_t keepTime, intptr_t interval) const;

 private:
  const NetSdkApi* api_;
};

}  // namespace tavix
