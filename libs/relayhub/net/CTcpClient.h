#pragma once
// One TCP connection: connected out, adopted from a listener, or re-made by the timer's
// automatic reconnection. One send in flight, the rest queued in order; an optional
// heartbeat packet; a receive time-out.
#include <deque>
#include <mutex>

#include "libs/relayhub/net/CNetBuffer.h"
#include "libs/relayhub/net/internal/CNetSocket.h"
#include "libs/relayhub/net/CRWLock.h"
#include "libs/relayhub/net/internal/INetIoSink.h"

namespace tavix::relaynet {

class CTcpClient : public CNetSocket, public INetIoSink {
 public:
  static constexpr size_t kReceiveBytes = 65536;
  static constexpr int kMaxOffers = 1000;
  static constexpr int64_t kReconnectMs = 2000;
  static constexpr int64_t kIdlePollMs = 10;

  CTcpClient(CNetEngine* engine, INetHandler* handler);
  // Must not run inside one of this client's own notices.
  ~CTcpClient() override;

  // 1. Ends the connection and the reconnection; queued buffers are released. Inside one
  // of this client's notices the notice still running finishes, no other starts.
  virtual int Close();
  virtual int ConnectFrom(const char* localIp, uint16_t localPort, const char* peerIp, uint16_t peerPort,
                          int timeoutMs);
  // 1 connected, -1 failed (nothing left open).
  virtual int Connect(const char* peerIp, uint16_t peerPort, int timeoutMs);
  // Adopts an accepted socket: 1, or -1 (the socket is closed).
  virtual int Attach(int socket, const char* peerIp, uint16_t peerPort);
  // 1 sent or queued; -1 failure; -2 not connected; -3 queue full (tag -1 is never
  // refused). The client takes its own reference on the buffer.
  virtual int Send(int32_t tag, CNetBuffer* buffer);
  virtual int SetHeartbeat(CNetBuffer* packet, int intervalSeconds);
  // Receive time-out, heartbeat and reconnection; the owner calls it regularly. 1, or 0
  // when a new socket cannot be made for a reconnection.
  virtual int OnTimer();

  bool connected();

  int OnRecvDone(void* context, int socket, const uint8_t* data, size_t bytes, bool ok) override;
  int OnSendDone(void* context, int socket, int32_t tag, bool ok) override;
  int OnAcceptDone(void*, int, int, const char*, uint16_t, bool) override { return 1; }
  int OnPoll(void* context, int socket, uint8_t* scratch, size_t capacity) override;
  int OnClosed(void* context, int socket) override;

 private:
  struct Queued {
    int32_t tag;
    CNetBuffer* buffer;  // one reference
  };

  int AllocIo(int socket);
  void ReleaseIo();
  void ResetSocket();
  bool IsConnected() const;
  bool StartConnect();
  // Attaches the socket and posts the first receive; true when it is connected.
  bool Activate();
  int PostReceive();
  // The caller holds sendMutex_ and connLock_ (shared).
  int PostBuffer(int32_t tag, CNetBuffer* buffer);
  // Not connected any more: the disconnect notice, once per connection.
  void LoseConnection();
  void ClearQueue();

  CRWLock connLock_;                  // before sendMutex_; never held around a handler call
  bool connected_ = false;            // guarded by connLock_
  CSocketKey* key_ = nullptr;         // guarded by connLock_
  CIoContext* recvContext_ = nullptr; // guarded by connLock_

  std::mutex sendMutex_;
  bool canSend_ = true;               // guarded by sendMutex_: no send in flight
  std::deque<Queued> queue_;          // guarded by sendMutex_

  std::mutex timerMutex_;             // the timer's own state
  CNetBuffer* heartbeat_ = nullptr;   // guarded by timerMutex_
  int heartbeatSeconds_ = 10;         // guarded by timerMutex_
  int64_t lastHeartbeat_ = 0;         // guarded by timerMutex_
  bool freshSocket_ = true;           // guarded by timerMutex_
  int64_t lastConnectAttempt_ = 0;    // guarded by timerMutex_
  std::atomic<int64_t> lastReceive_;

  std::mutex pollMutex_;
  bool polling_ = false;              // guarded by pollMutex_
  bool lastPollBusy_ = true;          // guarded by pollMutex_
  int64_t lastPollTick_ = 0;          // guarded by pollMutex_
};

}  // namespace tavix::relaynet
