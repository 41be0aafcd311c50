/*
 * Turns stored settings into a non-blocking IPv4 descriptor, with socket_ at -1 while there is
 * none. The setters only store values, so buffer sizes and the local address take effect at the
 * next CreateSocket, not on an open socket. Stored addresses and ports are in network byte order
 * and are converted when they enter or leave.
 */
#include "libs/relayhub/net/internal/CNetSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavix::relaynet {

namespace {
constexpr int kMaxBindAttempts = 10000;
}

CNetSocket::CNetSocket(CNetEngine* engine, INetHandler* handler)
    : context_(engine), handler_(handler), engine_(engine) {}

CNetSocket::~CNetSocket() { CloseSocket(); }

void CNetSocket::CloseSocket() {
  // Taking the descriptor out in one step means that two threads closing at once cannot both close
  // it.
  const int fd = socket_.exchange(-1);
  if (fd >= 0) close(fd);
}

int CNetSocket::CreateSocket(int type) {
  if (socket_.load() >= 0 || (type != kStream && type != kDatagram)) return -1;
  const int fd = ::socket(AF_INET, (type == kStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  auto fail = [fd] {
    close(fd);
    return -1;
  };
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  // Three cases: a set port is bound as given, a datagram socket without one gets a port from the
  // engine, and a stream socket without one stays unbound for the system to choose later.
  if (localPort_ != 0) {
    sa.sin_addr.s_addr = localIp_;
    sa.sin_port = localPort_;
    const int on = 1;
    if (type == kStream) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return fail();
  } else if (type == kDatagram) {
    if (localIp_ == 0) {
      std::string host;
      if (GetLocalHostAddress(host) < 0) return fail();
      inet_pton(AF_INET, host.c_str(), &localIp_);
    }
    sa.sin_addr.s_addr = localIp_;
    bool bound = false;
    // The engine gives 5000 different ports per round, so 10000 attempts pass each one twice if no
    // other socket is asking. Without an engine no port is tried and the call fails.
    for (int i = 0; i < kMaxBindAttempts && !bound && engine_; ++i) {
      sa.sin_port = htons(static_cast<uint16_t>(engine_->NextLocalPort()));
      bound = bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    if (!bound) return fail();
    // Kept, so a later CreateSocket asks for the same port again.
    localPort_ = sa.sin_port;
  }
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) return fail();
  if (recvBufferSize_ > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &recvBufferSize_, sizeof recvBufferSize_);
  if (sendBufferSize_ > 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBufferSize_, sizeof sendBufferSize_);
  socket_ = fd;
  return 1;
}

int CNetSocket::SetBufferSize(int which, int size) {
  if (which != kSendBuffer && which != kReceiveBuffer) return -1;
  // 0 is accepted and leaves the system's default, as CreateSocket skips sizes not above 0.
  if (size < 0 || size > 65535) return -2;
  (which == kSendBuffer ? sendBufferSize_ : recvBufferSize_) = size;
  return 1;
}

int CNetSocket::GetBufferSize(int which) const {
  if (which == kSendBuffer) return sendBufferSize_;
  if (which == kReceiveBuffer) return recvBufferSize_;
  return -1;
}

int CNetSocket::SetAutoReconnect(bool on) {
  autoReconnect_ = on;
  return 1;
}

int CNetSocket::SetRecvTimeoutCheck(bool on) {
  recvTimeoutCheck_ = on;
  return 1;
}

int CNetSocket::SetSendQueueLimit(int limit) {
  if (limit < 1 || limit > 65534) return -1;
  sendQueueLimit_ = limit;
  return 1;
}

int CNetSocket::GetLocalAddress(std::string& ip, uint16_t& port) const {
  const int fd = socket_.load();
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  // The kernel is asked first because it knows a port that the system chose; the configured
  // address serves when the socket is closed or has no port yet.
  if (fd >= 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0 && sa.sin_port != 0) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(sa.sin_port);
    return 1;
  }
  if (localPort_ == 0) return -1;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &localIp_, text, sizeof text);
  ip = text;
  port = ntohs(localPort_);
  return 1;
}

int CNetSocket::SetPeerAddress(const char* ip, uint16_t port) {
  if (ip != nullptr) inet_pton(AF_INET, ip, &peerIp_);
  peerPort_ = htons(port);
  return 0;
}

void CNetSocket::SetLocalAddress(const char* ip, uint16_t port) {
  localIp_ = 0;
  if (ip != nullptr && *ip != '\0') inet_pton(AF_INET, ip, &localIp_);
  localPort_ = htons(port);
}

int CNetSocket::GetLocalHostAddress(std::string& ip) {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return -1;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr) return -1;
  char text[INET_ADDRSTRLEN] = {};
  // Only the first address in the list is used, so on a host with several the resolver's order
  // decides.
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr, text, sizeof text);
  freeaddrinfo(list);
  ip = text;
  return 1;
}

}  // namespace tavix::relaynet
