#include "ui/base/AddressText.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/Log.h"

namespace tavix {
namespace {

std::string Dotted(unsigned a, unsigned b, unsigned c, unsigned d) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a & 0xFF, b & 0xFF, c & 0xFF, d & 0xFF);
  return text;
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  text = text.substr(text.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// A host name worth asking the resolver about: ASCII labels of letters, digits, '-' and
// '_', 1 to 63 characters each, 253 at most in all; not made of digits and dots only (such
// a text that is no valid address is malformed, not a name).
bool IsPlausibleHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  bool onlyDigits = true;
  size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
      continue;
    }
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!alpha && !digit && c != '-' && c != '_') return false;
    if (!digit) onlyDigits = false;
    if (++label > 63) return false;
  }
  return !onlyDigits;
}

struct AddrInfoList {
  addrinfo* head = nullptr;
  ~AddrInfoList() {
    if (head != nullptr) freeaddrinfo(head);
  }
};

// Connects a UDP socket to the address (no packet leaves) and reads the local address.
std::string LocalAddressOfRoute(const sockaddr_in& remote) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  std::string result;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        local.sin_family == AF_INET && local.sin_addr.s_addr != htonl(INADDR_ANY)) {
      result = IpToString(local.sin_addr.s_addr);
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

std::string IpToString(uint32_t networkOrderValue) {
  const uint32_t v = networkOrderValue;
  return Dotted(v, v >> 8, v >> 16, v >> 24);
}

std::string IpValueToString(uint32_t value) {
  return Dotted(value >> 24, value >> 16, value >> 8, value);
}

std::string GetLocalAddressFor(const std::string& host, int port) {
  if (host.empty() || host.find('\0') != std::string::npos) return {};
  if (port < 0 || port > 65535) return {};

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICHOST;
  AddrInfoList list;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list.head) != 0) {
    list.head = nullptr;
    // Not a dotted address: only a plausible name goes to the resolver, and ".invalid"
    // names never resolve (so nothing is asked for them).
    if (!IsPlausibleHostName(host) || EndsWithNoCase(host, ".invalid")) return {};
    hints.ai_flags = 0;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list.head) != 0) {
      list.head = nullptr;
      return {};
    }
  }
  for (const addrinfo* ai = list.head; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET || ai->ai_addr == nullptr ||
        ai->ai_addrlen < static_cast<socklen_t>(sizeof(sockaddr_in))) {
      continue;
    }
    sockaddr_in remote{};
    std::memcpy(&remote, ai->ai_addr, sizeof remote);
    remote.sin_port = htons(static_cast<uint16_t>(port));
    std::string local = LocalAddressOfRoute(remote);
    if (!local.empty()) return local;
  }
  return {};
}

void GetLocalAddressForAsync(const std::string& host, int port,
                             std::function<void(std::string)> done) {
  if (!done) return;
  try {
    std::thread([host, port, done]() { done(GetLocalAddressFor(host, port)); }).detach();
  } catch (const std::exception& e) {
    TAVIX_LOG_ERROR(std::string("GetLocalAddressForAsync: no thread: ") + e.what());
    done(std::string());
  }
}

}  // namespace tavix
