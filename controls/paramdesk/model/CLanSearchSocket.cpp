/*
 * Sends camera search datagrams to an IPv4 target and hands incoming ones to a handler, with one
 * socket and one receiver thread for each source. Start, Send and Stop run under the mutex, while
 * Receive takes no lock: it relies on its descriptor and the handler being set before its thread
 * starts and staying put until Stop has joined it. The handler must not call a method that takes
 * the mutex, because Stop holds it during the join.
 */
#include "controls/paramdesk/model/CLanSearchSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace tavix::paramdesk {

namespace {

const char* const kNames[CLanSearchSocket::kSources] = {"own", "AEBell"};

std::string ErrorText(int error) { return std::string(std::strerror(error)); }

}  // namespace

CLanSearchSocket::~CLanSearchSocket() { Stop(); }

int CLanSearchSocket::Start(Handler handler, const platform::LanSearchTarget& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (started_ || !handler) return -1;
  in_addr address{};
  if (inet_pton(AF_INET, target.address.c_str(), &address) != 1) {
    TAVIX_LOG_WARN("camera search: target \"" + target.address + "\" is no IPv4 address");
    return -1;
  }
  handler_ = std::move(handler);
  // An earlier Stop leaves the flag set; without this reset a restarted receiver would quit at its
  // first datagram.
  stopping_ = false;
  const uint16_t targetPorts[kSources] = {target.ownPort, target.aebellPort};
  const uint16_t bindPorts[kSources] = {target.ownBindPort, target.aebellBindPort};
  int receiving = 0;
  for (int s = 0; s < kSources; ++s) {
    Line& line = lines_[s];
    line.targetAddress = address.s_addr;
    line.targetPort = targetPorts[s];
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      TAVIX_LOG_WARN(std::string("camera search: no ") + kNames[s] + " socket: " + ErrorText(errno));
      continue;
    }
    // The system refuses sendto to a broadcast address unless the socket has this option.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(bindPorts[s]);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      TAVIX_LOG_WARN(std::string("camera search: bind of port ") + std::to_string(bindPorts[s]) + " failed (" +
                     kNames[s] + " protocol): " + ErrorText(errno));
      close(fd);
      continue;
    }
    // A bind port of 0 lets the system pick a free one, so the real port is read back for
    // BoundPort.
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    line.fd = fd;
    line.bound = ntohs(local.sin_port);
    // Set before the thread exists, so that a receiver that ends at once is not marked as running
    // again afterwards.
    line.running = true;
    try {
      line.receiver = std::thread([this, s] { Receive(s); });
      ++receiving;
    } catch (...) {
      // The socket stays open without a receiver: if the other source receives, Send still works
      // on this one and Stop closes it.
      line.running = false;
      TAVIX_LOG_WARN(std::string("camera search: no receiver for the ") + kNames[s] + " protocol");
    }
  }
  if (receiving == 0) {
    for (Line& line : lines_) {
      if (line.fd >= 0) close(line.fd);
      line.fd = -1;
      line.bound = 0;
    }
    handler_ = nullptr;
    return -1;
  }
  started_ = true;
  return 1;
}

int CLanSearchSocket::Send(int source, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!started_ || source < 0 || source >= kSources || data == nullptr) return -1;
  const Line& line = lines_[source];
  if (line.fd < 0 || line.targetPort == 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = line.targetAddress;
  to.sin_port = htons(line.targetPort);
  const ssize_t sent = sendto(line.fd, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // An empty datagram gives 0, which is no failure.
  return sent < 0 ? -1 : static_cast<int>(sent);
}

void CLanSearchSocket::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!started_) return;
  // Set before the shutdown, so that a woken receiver sees it and leaves without a warning or a
  // handler call.
  stopping_ = true;
  // A shut-down socket ends a receive that waits on it.
  for (Line& line : lines_) {
    if (line.fd >= 0) shutdown(line.fd, SHUT_RDWR);
  }
  for (Line& line : lines_) {
    // Joined before the close, since a closed descriptor number can be given to another file while
    // the receiver still uses it.
    if (line.receiver.joinable()) line.receiver.join();
    if (line.fd >= 0) close(line.fd);
    line.fd = -1;
    line.bound = 0;
    line.running = false;
  }
  handler_ = nullptr;
  started_ = false;
}

bool CLanSearchSocket::Started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

bool CLanSearchSocket::Receiving(int source) const {
  // Reads only the atomic flag and takes no lock, so it answers even while Stop waits for the
  // receivers.
  if (source < 0 || source >= kSources) return false;
  return lines_[source].running.load();
}

uint16_t CLanSearchSocket::BoundPort(int source) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return source >= 0 && source < kSources ? lines_[source].bound : 0;
}

void CLanSearchSocket::Receive(int source) {
  Line& line = lines_[source];
  std::vector<uint8_t> buffer(kReceiveBufferSize);
  while (true) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n =
        recvfrom(line.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    // Checked before the result, so a datagram that arrives during Stop is dropped.
    if (stopping_) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      TAVIX_LOG_WARN(std::string("camera search: receive failed (") + kNames[source] + " protocol): " +
                     ErrorText(errno));
      break;
    }
    // Both receiver threads may be in the handler at the same time, so it must guard what it
    // shares. An empty datagram arrives with size 0.
    handler_(source, from.sin_addr.s_addr, buffer.data(), static_cast<size_t>(n));
  }
  line.running = false;
}

}  // namespace tavix::paramdesk
