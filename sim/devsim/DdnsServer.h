#pragma once
// A small DDNS server for tests and the demonstration: it answers the network SDK's DDNS
// address query (docs/device-protocol.md, "DDNS address query") from a table of device
// names. One thread serves every connection in turn; a connection gets one answer.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "sim/devsim/WakeEvent.h"

namespace tavix::devsim {

class DdnsServer {
 public:
  explicit DdnsServer(std::string listenAddress = "127.0.0.1", uint16_t listenPort = 0);
  ~DdnsServer();
  DdnsServer(const DdnsServer&) = delete;
  DdnsServer& operator=(const DdnsServer&) = delete;

  bool Start();
  void Stop();
  uint16_t port() const { return port_; }
  // Registers (empty address: removes) the address text of a device name.
  void SetAddress(const std::string& name, const std::string& address);
  size_t queries() const;

 private:
  void Run();
  void Serve(int fd);

  const std::string listenAddress_;
  const uint16_t listenPort_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  WakeEvent wake_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> addresses_;  // guarded by mutex_
  size_t queries_ = 0;                            // guarded by mutex_
};

}  // namespace tavix::devsim
