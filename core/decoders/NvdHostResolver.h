#pragma once
// Name resolution and the connection test of a decoder login, behind an interface: the
// program backs it with the core's host probe, tests with loopback addresses.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix {

class INvdHostResolver {
 public:
  virtual ~INvdHostResolver();
  // The host's IPv4 addresses as dotted texts (a dotted text gives itself); empty when it
  // does not resolve.
  virtual std::vector<std::string> Resolve(const std::string& host) = 0;
  // True when address:port accepts a TCP connection (closed at once); localAddress gets
  // this computer's dotted address on that connection, or "" when none was read.
  virtual bool Connect(const std::string& address, uint16_t port, std::string& localAddress) = 0;
};

// getaddrinfo and a connect bounded by waitMs.
class CSystemNvdHostResolver : public INvdHostResolver {
 public:
  explicit CSystemNvdHostResolver(int waitMs = 3000) : waitMs_(waitMs) {}
  std::vector<std::string> Resolve(const std::string& host) override;
  bool Connect(const std::string& address, uint16_t port, std::string& localAddress) override;

 private:
  int waitMs_;
};

INvdHostResolver& SystemNvdHostResolver();

}  // namespace tavix
