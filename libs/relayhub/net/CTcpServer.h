#pragma once
// A TCP listener: one accept waits at a time; accepted sockets are handed to the user on
// the engine's server-poll thread.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "libs/relayhub/net/internal/CNetSocket.h"
#include "libs/relayhub/net/internal/INetIoSink.h"

namespace tavix::relaynet {

class CTcpServer : public CNetSocket, public INetIoSink {
 public:
  static constexpr int kBacklog = 5;
  static constexpr size_t kAcceptBufferBytes = 64;
  static constexpr int64_t kIdlePollMs = 10;

  CTcpServer(CNetEngine* engine, INetHandler* handler);
  ~CTcpServer() override;

  // No IP (or empty): every address. Port 0 takes a free port. 1, or -1 (nothing left).
  virtual int Listen(const char* localIp, uint16_t localPort);
  // 1. Closes the listener and every accepted socket not handed out yet.
  virtual int Close();

  int OnRecvDone(void*, int, const uint8_t*, size_t, bool) override { return 1; }
  int OnSendDone(void*, int, int32_t, bool) override { return 1; }
  int OnAcceptDone(void* context, int listener, int accepted, const char* peerIp, uint16_t peerPort,
                   bool ok) override;
  int OnPoll(void* context, int socket, uint8_t* scratch, size_t capacity) override;
  int OnClosed(void*, int) override { return 1; }

 private:
  struct Accepted {
    int socket;
    std::string ip;
    uint16_t port;
  };
  // Posts the next accept; the caller holds queueMutex_.
  bool PostAccept();
  void ReleaseIo();

  std::mutex ioMutex_;                  // key_ and acceptContext_ between Listen and Close
  CSocketKey* key_ = nullptr;           // guarded by ioMutex_
  CIoContext* acceptContext_ = nullptr; // guarded by ioMutex_
  std::mutex queueMutex_;               // taken alone
  bool repost_ = false;                 // guarded by queueMutex_
  std::deque<Accepted> accepted_;       // guarded by queueMutex_
  std::mutex pollMutex_;
  std::condition_variable pollIdle_;    // signalled when polling_ turns false
  bool polling_ = false;                // guarded by pollMutex_
  bool lastPollBusy_ = true;            // guarded by pollMutex_
  int64_t lastPollTick_ = 0;            // guarded by pollMutex_
};

}  // namespace tavix::relaynet
