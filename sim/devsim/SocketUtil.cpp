/*
 * Wraps IPv4 socket calls for opening, connecting, sending and closing. The openers return a
 * descriptor that the caller then owns, or -1 after closing whatever they had opened. Both senders
 * loop until all bytes are handed to the kernel; they differ in how they wait for a slow peer.
 */
#include "sim/devsim/SocketUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavix::devsim {

namespace {
bool MakeAddress(const std::string& address, uint16_t port, sockaddr_in& out) {
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  // Accepts dotted IPv4 text only; a host name fails here because nothing is resolved.
  return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}
}  // namespace

int OpenUdpSocket(const std::string& address, uint16_t port, uint16_t* boundPort) {
  sockaddr_in sa;
  if (!MakeAddress(address, port, sa)) return -1;
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  // Lets a restarted simulator bind its port again without waiting for old connections to expire.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(fd);
    return -1;
  }
  if (boundPort) {
    socklen_t len = sizeof sa;
    // With port 0 the system picks the port, so it has to be read back from the socket.
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    *boundPort = ntohs(sa.sin_port);
  }
  return fd;
}

int ListenTcp(const std::string& address, uint16_t port, int backlog, uint16_t* boundPort) {
  sockaddr_in sa;
  if (!MakeAddress(address, port, sa)) return -1;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, backlog) != 0) {
    close(fd);
    return -1;
  }
  if (boundPort) {
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    *boundPort = ntohs(sa.sin_port);
  }
  return fd;
}

int ConnectTcp(const std::string& address, uint16_t port, int timeoutMs) {
  sockaddr_in sa;
  if (!MakeAddress(address, port, sa)) return -1;
  // Non-blocking only for the connect, so that poll can enforce the timeout.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    // A failed connect also makes the socket writable, so SO_ERROR decides whether it succeeded.
    if (poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) rc = 0;
  }
  if (rc != 0) {
    close(fd);
    return -1;
  }
  // Back to blocking mode, so that SendAll waits for buffer space instead of failing.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error result instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool SendAllUnlessCut(int fd, const std::vector<uint8_t>& bytes, const std::atomic<bool>& cut) {
  constexpr int kPollMs = 50;
  size_t sent = 0;
  while (sent < bytes.size()) {
    // Checked before each attempt, so false may mean that part of the bytes has already gone out.
    if (cut) return false;
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // The short wait bounds how long a change of `cut` goes unnoticed to about 50 ms; the result
      // is not needed because the next send shows the state.
      poll(&p, 1, kPollMs);
      continue;
    }
    return false;
  }
  return true;
}

void CloseSocket(int& fd) {
  if (fd >= 0) {
    // Shutting down first ends the connection even if another descriptor still refers to the
    // socket.
    shutdown(fd, SHUT_RDWR);
    close(fd);
    // Marks the caller's variable as closed, so a second call does nothing and cannot close a
    // reused number.
    fd = -1;
  }
}

}  // namespace tavix::devsim
