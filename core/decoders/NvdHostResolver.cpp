/*
 * Resolves a decoder's host name and tests whether it accepts TCP, learning the local address
 * used. Resolve yields dotted texts, the only form Connect takes; it opens a socket, waits at most
 * waitMs_, and closes it before returning.
 */
#include "core/decoders/NvdHostResolver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/Ipv4Names.h"

namespace tavix {

INvdHostResolver::~INvdHostResolver() = default;

std::vector<std::string> CSystemNvdHostResolver::Resolve(const std::string& host) { return net::ResolveIpv4(host); }

bool CSystemNvdHostResolver::Connect(const std::string& address, uint16_t port, std::string& localAddress) {
  localAddress.clear();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) return false;
  // Non-blocking, so that connect returns at once and the poll below sets the time limit.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool ok = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, waitMs_) == 1) {
      int error = 0;
      socklen_t len = sizeof error;
      // A refused connection also ends the poll, so SO_ERROR tells success from failure.
      ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
  }
  if (ok) {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    char text[INET_ADDRSTRLEN] = {};
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) != nullptr) {
      localAddress = text;
    }
  }
  close(fd);
  return ok;
}

INvdHostResolver& SystemNvdHostResolver() {
  static CSystemNvdHostResolver resolver;
  return resolver;
}

}  // namespace tavix
