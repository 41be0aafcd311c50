/*
 * Finds out which address of a host accepts TCP connections. FindReachableAddress takes the list
 * from Resolve and hands the addresses to Probe one by one; the system's probe turns each into a
 * socket address and leaves the timed connect to ProbeConnect, which can also bind a given local
 * address first.
 */
#include "core/HostProbe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/internal/ProbeConnect.h"
#include "net/Ipv4Names.h"
#include "platform/Clock.h"

namespace tavix {

IHostProbe::~IHostProbe() = default;

namespace {

class SystemProbe final : public IHostProbe {
 public:
  std::vector<std::string> Resolve(const std::string& host) override { return net::ResolveIpv4(host); }

  bool Probe(const std::string& address, uint16_t port, int waitMs) override {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return false;
    return ProbeConnect(sa, nullptr, waitMs);
  }
};

// A TCP self-connection: the socket is connected to its own address and port.
bool IsSelfConnection(int fd) {
  // With no listener on a local port, the kernel may pick that same port as the source, and the
  // connect then succeeds against itself.
  sockaddr_in local{};
  sockaddr_in peer{};
  socklen_t localLen = sizeof local;
  socklen_t peerLen = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0) return false;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) return false;
  return local.sin_family == peer.sin_family && local.sin_port == peer.sin_port &&
         local.sin_addr.s_addr == peer.sin_addr.s_addr;
}

}  // namespace

bool ProbeConnect(const sockaddr_in& peer, const sockaddr_in* local, int waitMs) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  if (local != nullptr) {
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<const sockaddr*>(local), sizeof *local) != 0) {
      close(fd);
      return false;
    }
  }
  bool accepted = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
    accepted = true;
  } else if (errno == EINPROGRESS) {
    // The deadline is fixed once, so an interrupted poll waits only for the rest: with waitMs 500
    // and a signal after 200 ms, about 300 ms remain.
    const int64_t deadline = platform::MonotonicMs() + std::max(waitMs, 0);
    while (true) {
      const int64_t left = deadline - platform::MonotonicMs();
      pollfd pfd{fd, POLLOUT, 0};
      // The lower bound of 0 matters, since a negative timeout would make poll wait without limit.
      const int ready = poll(&pfd, 1, static_cast<int>(std::clamp<int64_t>(left, 0, std::max(waitMs, 0))));
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0) {
        // A failed connect also wakes poll, so SO_ERROR decides; on a timeout accepted stays
        // false.
        int error = 0;
        socklen_t len = sizeof error;
        accepted = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
      }
      break;
    }
  }
  // Connected to itself, no one is listening there.
  if (accepted && IsSelfConnection(fd)) accepted = false;
  close(fd);
  return accepted;
}

IHostProbe& SystemHostProbe() {
  static SystemProbe probe;
  return probe;
}

ReachableAddress FindReachableAddress(IHostProbe& probe, const std::string& host, uint16_t port, int waitMs) {
  ReachableAddress result;
  const std::vector<std::string> addresses = probe.Resolve(host);
  result.resolved = !addresses.empty();
  // Each address gets the full waitMs, so three silent ones at 1000 ms can take about 3 seconds.
  for (const std::string& address : addresses) {
    if (probe.Probe(address, port, waitMs)) {
      result.address = address;
      break;
    }
  }
  return result;
}

}  // namespace tavix
