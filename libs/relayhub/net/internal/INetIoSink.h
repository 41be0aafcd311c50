#pragma once
// What the engine's threads tell a socket: completed receives, sends and accepts, polls
// and close notices. The context value is the owning socket's, handed back unchanged.
#include <cstddef>
#include <cstdint>

namespace tavix::relaynet {

class INetIoSink {
 public:
  virtual ~INetIoSink() = default;
  virtual int OnRecvDone(void* context, int socket, const uint8_t* data, size_t bytes, bool ok) = 0;
  virtual int OnSendDone(void* context, int socket, int32_t tag, bool ok) = 0;
  virtual int OnAcceptDone(void* context, int listener, int accepted, const char* peerIp, uint16_t peerPort,
                           bool ok) = 0;
  // Nonzero when the socket had nothing to do.
  virtual int OnPoll(void* context, int socket, uint8_t* scratch, size_t capacity) = 0;
  virtual int OnClosed(void* context, int socket) = 0;
};

}  // namespace tavix::relaynet
