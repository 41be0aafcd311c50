#pragma once
// Answers the LAN search for a set of simulated devices on one UDP socket: search queries
// with one reply per device, and login and address-change requests addressed by device tag.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/devsim/DeviceProfile.h"
#include "sim/devsim/WakeEvent.h"

namespace tavix::devsim {

class LanSearchResponder {
 public:
  struct Settings {
    std::string address = "127.0.0.1";  // listen address
    uint16_t port = 5050;               // 0: any free port (tests)
  };

  LanSearchResponder(Settings settings, std::vector<DeviceProfile> devices);
  ~LanSearchResponder();
  LanSearchResponder(const LanSearchResponder&) = delete;
  LanSearchResponder& operator=(const LanSearchResponder&) = delete;

  // Binds the socket and starts the receive thread; false (with a log line) on failure.
  bool Start();
  // Stops the thread and closes the socket; safe to call twice.
  void Stop();
  uint16_t port() const { return boundPort_; }

  // A copy of device i as it is now (an address change alters it).
  DeviceProfile Device(size_t index) const;
  // Datagrams refused as malformed so far.
  uint64_t refusedCount() const { return refused_.load(); }
  // Search queries answered so far.
  uint64_t queryCount() const { return queries_.load(); }

 private:
  void Run();
  // The replies to one datagram.
  std::vector<std::vector<uint8_t>> Answer(const uint8_t* data, size_t size);

  Settings settings_;
  mutable std::mutex mutex_;
  std::vector<DeviceProfile> devices_;  // guarded by mutex_
  int socket_ = -1;                     // owned by the thread between Start and Stop
  uint16_t boundPort_ = 0;
  WakeEvent stop_;
  std::thread thread_;
  std::atomic<uint64_t> refused_{0};
  std::atomic<uint64_t> queries_{0};
};

}  // namespace tavix::devsim
