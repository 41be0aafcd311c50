#pragma once
// Receiver of a TCP object's events. All calls come on the thread that runs Poll.
#include <cstdint>

namespace tavix::net {

class ITPListener {
 public:
  virtual ~ITPListener() = default;

  // Received bytes; they lie in the object's receive buffer and live only during the call.
  // Called with the object's lock held. Result ignored.
  virtual int onData(uintptr_t user, uint32_t clientId, const char* data, int length) = 0;
  // The peer closed or the connection failed. Called with the lock released. Result ignored.
  virtual int onClose(uintptr_t user, uint32_t clientId) = 0;
  // A new connection; 0 accepts it, any other value refuses it. Lock released.
  virtual int onConnect(uintptr_t user, uint32_t clientId, const char* address, uint16_t port) = 0;
  // Progress of a queued block: bytes sent by this step, 0 when the block is complete. For a
  // partial step 0 continues and 1 drops the client's whole queue. Lock held.
  virtual int onSendProgress(uintptr_t user, uint32_t clientId, uint32_t tag, int bytes) = 0;
  // Number of blocks still queued, when it moved by more than the report threshold. Lock held.
  virtual int onQueueLevel(uintptr_t user, int unused1, int unused2, int level) = 0;
  // A timer fired; 1 removes it. Lock released.
  virtual int onTimer(uint32_t timerId, uintptr_t timerUser) = 0;
};

}  // namespace tavix::net
