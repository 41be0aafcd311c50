#pragma once
// The TCP socket of one link: connect with a time-out, send whole buffers, close. Failures
// are results, never exceptions.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::netsdk {

class SocketLink {
 public:
  SocketLink() = default;
  ~SocketLink();
  SocketLink(const SocketLink&) = delete;
  SocketLink& operator=(const SocketLink&) = delete;

  enum class ConnectResult { Connected, HostUnknown, Refused, TimedOut };
  // Resolves the address (dotted IPv4 or a host name) and tries each IPv4 address in turn
  // until one accepts; the whole attempt ends after timeoutMs.
  ConnectResult Connect(const std::string& address, uint16_t port, int timeoutMs);

  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  // Sends every byte; false when the connection fails.
  bool SendAll(const std::vector<uint8_t>& bytes);
  enum class SendResult { Sent, TimedOut, Failed };
  // Sends every byte before the monotonic deadline (ms), waiting for room in the socket
  // at most until then. TimedOut may leave the bytes partly sent.
  SendResult SendAllBy(const std::vector<uint8_t>& bytes, int64_t deadlineMs);
  // Wakes a thread blocked on the socket: reads see the end of the stream.
  void Shutdown();
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace tavix::netsdk
