#pragma once
// Loopback peers for the simulator tests: a UDP searcher and a TCP listener that plays the
// registration plug-in. Every wait has a generous upper bound and returns as soon as the
// awaited bytes arrive.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "sdk/devproto/PacketSplitter.h"

namespace tavix::devsim::test {

inline constexpr int kWaitMs = 5000;

class UdpPeer {
 public:
  // The port stays 0, so the system picks a free one and tests running side by side do not
  // collide.
  UdpPeer() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  }
  ~UdpPeer() { close(fd_); }
  void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  }
  // The buffer is larger than any UDP datagram over IPv4, so nothing is cut off. An empty datagram
  // gives an empty vector, which is different from no answer.
  std::optional<std::vector<uint8_t>> Receive() const {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) != 1) return std::nullopt;
    std::vector<uint8_t> buffer(102400);
    const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
  }

 private:
  int fd_ = -1;
};

// One accepted TCP connection with its packet splitter.
class TcpLink {
 public:
  explicit TcpLink(int fd) : fd_(fd) {}
  // The source gives up its descriptor, otherwise its destructor would close the connection the
  // new object now uses. Accept depends on this when it moves a link into its result.
  TcpLink(TcpLink&& other) noexcept : fd_(other.fd_), splitter_(std::move(other.splitter_)) { other.fd_ = -1; }
  ~TcpLink() {
    if (fd_ >= 0) close(fd_);
  }
  // MSG_NOSIGNAL turns a write to a closed connection into an error return. Without it SIGPIPE
  // would end the test program.
  void Send(const devproto::Packet& p) const {
    const std::vector<uint8_t> bytes = p.Serialize();
    ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  void SendRaw(const std::vector<uint8_t>& bytes) const { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  std::optional<devproto::Packet> Next() {
    devproto::Packet p;
    while (true) {
      // The splitter is asked before the socket, since one read may have brought several packets.
      // Polling first could wait for bytes while a packet lies ready. The time bound applies to
      // each read, not to the whole packet.
      if (splitter_.Next(p) == devproto::PacketSplitter::State::Ready) return p;
      pollfd pf{fd_, POLLIN, 0};
      if (poll(&pf, 1, kWaitMs) != 1) return std::nullopt;
      uint8_t buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      splitter_.Feed(buffer, static_cast<size_t>(n));
    }
  }
  // True when the peer closed the connection.
  bool WaitClosed() const {
    pollfd pf{fd_, POLLIN, 0};
    if (poll(&pf, 1, kWaitMs) != 1) return false;
    uint8_t byte;
    return recv(fd_, &byte, 1, MSG_PEEK) == 0;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    // Keeps the destructor from closing the same number again, which may by then belong to another
    // socket.
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  devproto::PacketSplitter splitter_;
};

class TcpListener {
 public:
  TcpListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    listen(fd_, 64);
    // The bind asked for port 0, so the number really chosen has to be read back from the socket.
    socklen_t len = sizeof sa;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
  }
  ~TcpListener() { close(fd_); }
  uint16_t port() const { return port_; }
  std::optional<TcpLink> Accept() const {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) != 1) return std::nullopt;
    const int fd = accept(fd_, nullptr, nullptr);
    if (fd < 0) return std::nullopt;
    return TcpLink(fd);
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace tavix::devsim::test
