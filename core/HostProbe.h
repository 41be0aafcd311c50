#pragma once
// Name resolution and connection tests before a device login: a host's IPv4 addresses,
// and whether one of them accepts a TCP connection within a wait time. Behind an
// interface, so that tests decide what resolves and what answers.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix {

class IHostProbe {
 public:
  virtual ~IHostProbe();
  // The host's IPv4 addresses as dotted texts (a dotted text gives itself); empty when it
  // does not resolve.
  virtual std::vector<std::string> Resolve(const std::string& host) = 0;
  // True when address:port accepts a TCP connection within waitMs; the connection is
  // closed at once.
  virtual bool Probe(const std::string& address, uint16_t port, int waitMs) = 0;
};

// The system's resolver (getaddrinfo) and non-blocking connects bounded by the wait.
IHostProbe& SystemHostProbe();

struct ReachableAddress {
  bool resolved = false;  // the host gave at least one address
  std::string address;    // the first address that accepted; empty when none did
};
// Resolves the host and probes its addresses in turn on the port.
ReachableAddress FindReachableAddress(IHostProbe& probe, const std::string& host, uint16_t port, int waitMs);

}  // namespace tavix
