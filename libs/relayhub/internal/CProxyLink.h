#pragma once
// One connection of the proxy's client side: the listening link of a device, or a client
// link accepted on it. Packets are cut from the byte stream by their 32-byte header and
// handed to the link registry one at a time, in arrival order.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "libs/relayhub/net/CNetBuffer.h"
#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/CTcpClient.h"
#include "libs/relayhub/net/CTcpServer.h"
#include "libs/relayhub/net/INetHandler.h"
#include "sdk/devproto/PacketSplitter.h"

namespace tavix::relayhub {

class CLinkRegistry;

class CProxyLink : public relaynet::INetHandler {
 public:
  enum Role : int { kUnbound = 0, kMain = 1, kSub = 2 };

  enum Kind : int { kListening, kClient };
  CProxyLink(relaynet::CNetEngine* engine, Kind kind);
  // Must not run inside one of the link's own notices.
  ~CProxyLink() override;
  CProxyLink(const CProxyLink&) = delete;
  CProxyLink& operator=(const CProxyLink&) = delete;

  // Listening link: 1 listening, -1 failure.
  int Listen(CLinkRegistry* registry, const char* ip, uint16_t port);
  int StopListening();
  // The port the listener is bound to (0 when not listening).
  uint16_t boundPort() const;

  // Client link: adopts an accepted socket. 1, or -1 (the socket is closed then).
  int Attach(int socket, const char* peerIp, uint16_t peerPort, CLinkRegistry* registry);
  // 1 sent or queued, negative on failure (see CTcpClient::Send).
  int Send(relaynet::CNetBuffer* buffer);
  int Send(const uint8_t* data, size_t length);
  int Close();
  int OnTimer();
  void SetHeartbeat(const uint8_t* packet, size_t length, int intervalSeconds);
  void SetRecvTimeoutCheck(bool on);
  // Ends the connection from our side; the link then gets its disconnect notice.
  void Drop();
  void GetPeer(std::string& ip, uint16_t& port) const;
  void SetPeer(const std::string& ip, uint16_t port);

  // Takes the next whole packet into `out`: its length, 0 when none is complete, -1 when
  // the stream broke (a header declaring more than `capacity`).
  int ExtractPacket(uint8_t* out, size_t capacity);

  // Identity and binding; changed under the registry's lock, read anywhere.
  uint32_t ownId() const { return ownId_; }
  uint32_t linkId() const { return linkId_.load(); }
  uint32_t secondId() const { return secondId_.load(); }
  int role() const { return role_.load(); }
  bool active() const { return active_.load(); }
  int64_t createdMs() const { return createdMs_; }
  void Bind(int role, uint32_t linkId, uint32_t secondId);
  // Clears the active flag; true for the caller that cleared it (and so owns the removal).
  bool Deactivate() { return active_.exchange(false); }
  // The link whose notice runs on the calling thread, if any: it must not be destroyed here.
  static const CProxyLink* InNotice();

  // INetHandler
  int OnReceive(void* context, int socket, const uint8_t* data, size_t length) override;
  int OnIdle(void* context, int socket, uint8_t* scratch, size_t capacity) override;
  void OnSent(void*, int, int32_t) override {}
  int OnAccept(void* context, int socket, const char* peerIp, uint16_t peerPort) override;
  void OnDisconnect(void* context, int socket) override;
  void OnConnect(void*, int) override {}

 private:
  relaynet::CNetEngine* engine_;
  std::unique_ptr<relaynet::CTcpServer> server_;  // listening link only
  std::unique_ptr<relaynet::CTcpClient> client_;  // client links only
  std::atomic<CLinkRegistry*> registry_{nullptr};

  std::mutex bufferMutex_;                 // between the receive and the poll notices
  devproto::PacketSplitter splitter_;      // guarded by bufferMutex_
  bool broken_ = false;                    // guarded by bufferMutex_

  const uint32_t ownId_;                   // unique among live links of the process
  const int64_t createdMs_;
  std::atomic<uint32_t> linkId_;
  std::atomic<uint32_t> secondId_{0};
  std::atomic<int> role_{kUnbound};
  std::atomic<bool> active_{true};

  mutable std::mutex peerMutex_;
  std::string peerIp_;                     // guarded by peerMutex_
  uint16_t peerPort_ = 0;                  // guarded by peerMutex_
};

}  // namespace tavix::relayhub
