#pragma once
// One device added to the proxy: its plug-in object and its client listener.
// Reference-counted; the device table holds one reference.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "libs/relayhub/internal/CDevicePlugin.h"
#include "libs/relayhub/internal/CProxyListener.h"
#include "libs/relayhub/internal/ILinkOwner.h"
#include "libs/relayhub/RelayHub.h"
#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/CRWLock.h"

namespace tavix::relayhub {

class CProxyDevice : public ILinkOwner {
 public:
  // Events go to the server by device handle: (handle, value, context).
  using EventCallback = void (*)(int32_t handle, int32_t value, void* context);

  CProxyDevice(relaynet::CNetEngine* engine, EventCallback callback, void* context);
  ~CProxyDevice() override;
  CProxyDevice(const CProxyDevice&) = delete;
  CProxyDevice& operator=(const CProxyDevice&) = delete;

  void SetHandle(int32_t handle) { handle_ = handle; }
  int32_t handle() const { return handle_.load(); }

  // 0, or the error code of the failure (nothing of the device stays open then).
  uint32_t Open(int kind, const PluginDeviceRecord& record, const std::string& ip, uint16_t port);
  uint32_t OpenEx(const PluginDeviceRecord* records, int32_t count, const std::string& ip, uint16_t port);
  void Close();
  void QueryStatus(ProxyDeviceStatus* status);

  void AddRef() { refs_.fetch_add(1); }
  // Drops a reference; the device is destroyed with the last one (true then).
  bool Release();

  int Heartbeat();
  void RunTimers();
  void OnEvent(int32_t value);
  // The plug-in's state callback: `first` nonzero is ignored; 1 online, 0 offline.
  void OnDeviceState(int32_t first, int32_t state);
  int DeliverToClients(uint32_t linkId, uint32_t subId, relaynet::CNetBuffer* buffer);

  // ILinkOwner
  int ParseCommand(const ProxyPacketRef* packet, ProxyCommandResult* result) override;
  int SendToDevice(const uint8_t* data, int32_t length, uint32_t linkId, uint32_t secondId) override;
  int ConnectCommand() override;
  int CloseCommand(uint32_t linkId) override;
  void NotifyEvent(int32_t value) override;
  void GetCredentials(std::string& user, std::string& password) override;

  bool deviceOpen() const { return open_.load(); }
  bool listening() const { return listening_.load(); }
  // The port clients reach now (0 when not listening).
  uint16_t clientPort() const;
  void SetLoginTimeoutMs(int64_t ms);

 private:
  void Discard();

  relaynet::CNetEngine* engine_;
  EventCallback callback_;
  void* context_;
  std::atomic<int32_t> handle_{0};
  std::atomic<int32_t> refs_{1};

  relaynet::CRWLock lock_;                   // open, close and status queries
  std::unique_ptr<CDevicePlugin> plugin_;    // set by Open before any link exists
  std::unique_ptr<CProxyListener> listener_; // set by Open before the plug-in can call back
  int32_t info_ = 0;                         // guarded by lock_
  std::atomic<bool> pluginClosed_{false};    // set under lock_
  std::atomic<int64_t> loginTimeoutMs_{CLinkRegistry::kDefaultLoginTimeoutMs};

  std::mutex stateMutex_;                    // online/offline changes against Close
  bool closed_ = false;                      // guarded by stateMutex_
  std::atomic<bool> open_{false};
  std::atomic<bool> listening_{false};

  std::mutex configMutex_;
  std::string listenIp_;                     // guarded by configMutex_
  uint16_t listenPort_ = 0;                  // guarded by configMutex_
  std::string user_;                         // guarded by configMutex_
  std::string password_;                     // guarded by configMutex_
};

}  // namespace tavix::relayhub
