#pragma once
// What a socket tells its user. Every call gets the socket's context value and socket.
#include <cstddef>
#include <cstdint>

namespace tavix::relaynet {

class INetHandler {
 public:
  virtual ~INetHandler() = default;
  // A negative answer refuses the bytes for now (they are offered again).
  virtual int OnReceive(void* context, int socket, const uint8_t* data, size_t length) = 0;
  // The poll step; nonzero means idle.
  virtual int OnIdle(void* context, int socket, uint8_t* scratch, size_t capacity) = 0;
  // A send with a tag other than -1 has completed.
  virtual void OnSent(void* context, int socket, int32_t tag) = 0;
  // A listener's new connection: 1 closes it, 0 keeps it with the user.
  virtual int OnAccept(void* context, int socket, const char* peerIp, uint16_t peerPort) = 0;
  // The connection is lost (once per connection).
  virtual void OnDisconnect(void* context, int socket) = 0;
  // The automatic reconnection has connected.
  virtual void OnConnect(void* context, int socket) = 0;
};

}  // namespace tavix::relaynet
