/*
 * Wraps one IPv4 TCP connection: it resolves a host, connects within a time limit, and sends whole
 * buffers either blocking or up to a deadline. Connect leaves the socket in blocking mode, which
 * SendAll relies on, while SendAllBy asks for non-blocking behaviour call by call. Shutdown ends
 * the traffic but keeps the descriptor; Close also releases it, and runs before each new connect
 * and on destruction.
 */
#include "sdk/netsdk/internal/SocketLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Clock.h"

namespace tavix::netsdk {

namespace {

// A dotted address is used as it is, without a name lookup. Otherwise each IPv4 result is returned
// with the port filled in, and a failed lookup gives an empty list.
std::vector<sockaddr_in> Resolve(const std::string& address, uint16_t port) {
  std::vector<sockaddr_in> out;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) == 1) {
    out.push_back(sa);
    return out;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(address.c_str(), nullptr, &hints, &list) != 0) return out;
  for (addrinfo* p = list; p; p = p->ai_next) {
    if (p->ai_family != AF_INET || p->ai_addrlen < sizeof(sockaddr_in)) continue;
    sockaddr_in one;
    std::memcpy(&one, p->ai_addr, sizeof one);
    one.sin_port = htons(port);
    out.push_back(one);
  }
  freeaddrinfo(list);
  return out;
}

}  // namespace

SocketLink::~SocketLink() { Close(); }

// One time limit covers the attempts on all resolved addresses, counted from after the lookup.
// With 3000 ms, a first address that refuses after 1000 leaves 2000 for the next. A timeout of 0
// or less gives TimedOut without an attempt.
SocketLink::ConnectResult SocketLink::Connect(const std::string& address, uint16_t port, int timeoutMs) {
  Close();
  if (address.empty() || address.size() > 255) return ConnectResult::HostUnknown;
  const std::vector<sockaddr_in> targets = Resolve(address, port);
  if (targets.empty()) return ConnectResult::HostUnknown;
  const int64_t deadline = platform::MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
  ConnectResult result = ConnectResult::Refused;
  for (const sockaddr_in& target : targets) {
    const int64_t left = deadline - platform::MonotonicMs();
    if (left <= 0) {
      result = ConnectResult::TimedOut;
      break;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    int rc = connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      const int ready = poll(&p, 1, static_cast<int>(left));
      int err = 0;
      socklen_t len = sizeof err;
      // A socket becomes writable when the connect fails as well as when it succeeds, so SO_ERROR
      // decides which it was.
      if (ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
        rc = 0;
      } else if (ready == 0) {
        result = ConnectResult::TimedOut;
      }
    }
    if (rc == 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      const int on = 1;
      // Turns off the delay that TCP may add to small packets while it waits to fill a segment.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      fd_ = fd;
      return ConnectResult::Connected;
    }
    close(fd);
  }
  return result;
}

bool SocketLink::SendAll(const std::vector<uint8_t>& bytes) {
  if (fd_ < 0) return false;
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // could end the process.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// The deadline is an absolute time on the platform::MonotonicMs clock, looked at only when the
// socket accepts no more data. After TimedOut or Failed, part of the buffer may already have been
// sent.
SocketLink::SendResult SocketLink::SendAllBy(const std::vector<uint8_t>& bytes, int64_t deadlineMs) {
  if (fd_ < 0) return SendResult::Failed;
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return SendResult::Failed;
    const int64_t left = deadlineMs - platform::MonotonicMs();
    if (left <= 0) return SendResult::TimedOut;
    pollfd p{fd_, POLLOUT, 0};
    // poll takes an int, so a wait of 3000000000 ms is cut to 2147483647; the loop works out the
    // remaining time again.
    const int ready = poll(&p, 1, static_cast<int>(left > 0x7fffffff ? 0x7fffffff : left));
    if (ready < 0 && errno != EINTR) return SendResult::Failed;
    if (ready == 0) return SendResult::TimedOut;
  }
  return SendResult::Sent;
}

// Wakes a thread blocked on the socket. The descriptor stays open, so its number cannot be reused
// while that thread still holds it.
void SocketLink::Shutdown() {
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}

void SocketLink::Close() {
  if (fd_ >= 0) {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    fd_ = -1;
  }
}

}  // namespace tavix::netsdk
