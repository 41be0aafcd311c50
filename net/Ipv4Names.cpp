/*
 * Turns a host into a list of IPv4 texts: a dotted address is returned unchanged, and a name goes
 * through getaddrinfo, which can block the calling thread.
 */
#include "net/Ipv4Names.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace tavix::net {

std::vector<std::string> ResolveIpv4(const std::string& host) {
  std::vector<std::string> out;
  // c_str() would end at a zero byte, and a shorter name than the one given would be looked up.
  if (host.empty() || host.find('\0') != std::string::npos) return out;
  in_addr dotted{};
  if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
    out.push_back(host);
    return out;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type the resolver may list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return out;
  for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET || ai->ai_addr == nullptr ||
        ai->ai_addrlen < static_cast<socklen_t>(sizeof(sockaddr_in))) {
      continue;
    }
    sockaddr_in sa{};
    std::memcpy(&sa, ai->ai_addr, sizeof sa);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text) == nullptr) continue;
    if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
  }
  freeaddrinfo(list);
  return out;
}

}  // namespace tavix::net
