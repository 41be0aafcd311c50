#pragma once
// One connection of the registration road, or the listener that accepts them. A link
// cuts packets out of its receive buffer on the engine's poll threads, spots the device's
// registration message while it is pending, and hands every packet to its member once a
// member has taken it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/CTcpClient.h"
#include "libs/relayhub/net/CTcpServer.h"
#include "libs/relayhub/net/INetHandler.h"

namespace tavix::enrollee {

class CDeviceLink : public relaynet::INetHandler {
 public:
  static constexpr size_t kReceiveBytes = 153600;
  enum EventType { kEventNew = 0, kEventRegistration = 1, kEventClosed = 2 };

  // listening link, link, event type, name (registrations), announced link index, user
  // value. For kEventNew: 0 when the link is taken, -1 when it is refused (the link is
  // then deleted and its socket closed by the listener); other events ignore the result.
  using EventCallback = int (*)(CDeviceLink* listener, CDeviceLink* link, int type, const char* name, int linkIndex,
                                void* user);
  using DataCallback = void (*)(CDeviceLink* link, const uint8_t* packet, size_t length, void* user);
  // value 0: the link was lost; 1: it connected again (never here: devices connect to us)
  using LossCallback = void (*)(CDeviceLink* link, int value, void* user);

  explicit CDeviceLink(relaynet::CNetEngine* engine);
  // Closes the link first, so that no notice of it runs any more. Not from inside one of
  // its own notices.
  ~CDeviceLink() override;
  CDeviceLink(const CDeviceLink&) = delete;
  CDeviceLink& operator=(const CDeviceLink&) = delete;

  // The receive buffer, once: 1, or -1 when it exists already.
  int AllocBuffers();
  // 1 listening, -1 failed. Port 0 takes a free port (see boundPort).
  int Listen(const char* ip, uint16_t port, EventCallback callback, void* user);
  int StopListening();
  uint16_t boundPort() const;
  // Adopts an accepted socket: 1, or -1 (the socket is closed then).
  int Attach(int socket, const char* peerIp, uint16_t peerPort, EventCallback callback, void* user,
             CDeviceLink* listener);
  // 1 sent or queued, negative on failure (see CTcpClient::Send).
  int Send(const uint8_t* packet, size_t length);
  int SetHeartbeat(const uint8_t* packet, size_t length, int intervalSeconds);
  int OnTimer();
  int Close();
  bool connected() { return client_.connected(); }
  // Installs the member's callbacks and drops the registration server's: a registered
  // link raises no more events.
  void SetCallbacks(LossCallback loss, DataCallback data, void* user);

  void SetLinkIndex(int index) { linkIndex_ = index; }
  int linkIndex() const { return linkIndex_.load(); }
  // A number unique to the link in this process (never reused).
  uint64_t serial() const { return serial_; }
  // "ip:port" of the device.
  std::string peer() const;

  int OnReceive(void* context, int socket, const uint8_t* data, size_t length) override;
  int OnIdle(void* context, int socket, uint8_t* scratch, size_t capacity) override;
  void OnSent(void*, int, int32_t) override {}
  int OnAccept(void* context, int socket, const char* peerIp, uint16_t peerPort) override;
  void OnDisconnect(void* context, int socket) override;
  void OnConnect(void* context, int socket) override;

 private:
  enum class Extract { None, Packet, Oversized };
  Extract ExtractPacket(uint8_t* dest, size_t capacity, size_t& length);
  void CheckRegistration(const uint8_t* packet, size_t length);
  void RaiseEvent(int type, const char* name, int linkIndex);

  relaynet::CNetEngine* engine_;
  const uint64_t serial_;
  std::atomic<int> linkIndex_{0};

  std::mutex bufferMutex_;
  std::vector<uint8_t> buffer_;  // guarded by bufferMutex_; empty until AllocBuffers
  size_t write_ = 0;             // guarded by bufferMutex_
  size_t read_ = 0;              // guarded by bufferMutex_

  mutable std::mutex callbackMutex_;  // taken alone, never around a call
  EventCallback eventCallback_ = nullptr;  // guarded by callbackMutex_
  void* eventUser_ = nullptr;              // guarded by callbackMutex_
  CDeviceLink* listener_ = nullptr;        // guarded by callbackMutex_
  LossCallback lossCallback_ = nullptr;    // guarded by callbackMutex_
  DataCallback dataCallback_ = nullptr;    // guarded by callbackMutex_
  void* memberUser_ = nullptr;             // guarded by callbackMutex_
  std::string peer_;                       // guarded by callbackMutex_

  relaynet::CTcpServer server_;
  relaynet::CTcpClient client_;
};

}  // namespace tavix::enrollee
