#pragma once
// The common part of the TCP client and server: the socket, its addresses and settings.
#include <atomic>
#include <cstdint>
#include <string>

#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/INetHandler.h"

namespace tavix::relaynet {

class CNetSocket {
 public:
  enum SocketType { kStream = 1, kDatagram = 2 };
  enum BufferKind { kSendBuffer = 1, kReceiveBuffer = 2 };

  CNetSocket(CNetEngine* engine, INetHandler* handler);
  virtual ~CNetSocket();
  CNetSocket(const CNetSocket&) = delete;
  CNetSocket& operator=(const CNetSocket&) = delete;

  // 1, or -1 when the socket exists already or cannot be made, bound or switched to
  // non-blocking mode (nothing is left open then).
  int CreateSocket(int type);
  // 1; -2 for a size outside 0..65,535; -1 for another selector.
  int SetBufferSize(int which, int size);
  int GetBufferSize(int which) const;
  int SetAutoReconnect(bool on);
  int SetRecvTimeoutCheck(bool on);
  // 1 for 1..65,534, else -1.
  int SetSendQueueLimit(int limit);
  void SetRecvTimeoutSeconds(int seconds) { recvTimeoutSeconds_ = seconds; }
  // The address the socket binds to (IP text and host-order port): 1, or -1 when unset.
  int GetLocalAddress(std::string& ip, uint16_t& port) const;
  // Sets the peer port, and the peer IP when a text is given. 0.
  int SetPeerAddress(const char* ip, uint16_t port);
  void SetLocalAddress(const char* ip, uint16_t port);
  // The first IPv4 address of the host name: 1, or -1.
  static int GetLocalHostAddress(std::string& ip);
  void SetContext(void* context) { context_ = context; }
  int socket() const { return socket_.load(); }

 protected:
  void CloseSocket();

  std::atomic<int> socket_{-1};
  uint32_t peerIp_ = 0;    // network order
  uint32_t localIp_ = 0;   // network order, 0 = any
  uint16_t peerPort_ = 0;  // network order
  uint16_t localPort_ = 0; // network order, 0 = none
  void* context_;
  INetHandler* handler_;
  CNetEngine* engine_;
  int recvBufferSize_ = 65536;
  int sendBufferSize_ = 65536;
  std::atomic<bool> disconnectNotice_{true};
  std::atomic<bool> autoReconnect_{false};
  std::atomic<bool> recvTimeoutCheck_{true};
  std::atomic<int> sendQueueLimit_{500};
  std::atomic<int> recvTimeoutSeconds_{60};
};

}  // namespace tavix::relaynet
