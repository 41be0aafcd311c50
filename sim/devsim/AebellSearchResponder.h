#pragma once
// Answers the AEBell camera search on one UDP socket: each search request gets one
// 670-byte answer a camera, sent back to the request's sender, and counts what it heard.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sim/devsim/WakeEvent.h"

namespace tavix::devsim {

class AebellSearchResponder {
 public:
  struct Camera {
    std::string name;     // at most 16 bytes
    std::string address;  // dotted IPv4 text
    uint16_t port = 0;
  };
  static constexpr size_t kReplySize = 670;

  AebellSearchResponder(std::string listenAddress, uint16_t port, std::vector<Camera> cameras);
  ~AebellSearchResponder();
  AebellSearchResponder(const AebellSearchResponder&) = delete;
  AebellSearchResponder& operator=(const AebellSearchResponder&) = delete;

  bool Start();
  void Stop();
  uint16_t port() const { return boundPort_; }
  // Datagrams received, requests among them.
  uint64_t received() const { return received_.load(); }
  uint64_t requests() const { return requests_.load(); }

  // The answer of one camera.
  static std::vector<uint8_t> Reply(const Camera& camera);
  static bool IsRequest(const uint8_t* data, size_t size);

 private:
  void Run();

  std::string listenAddress_;
  uint16_t listenPort_ = 0;
  std::vector<Camera> cameras_;
  int socket_ = -1;
  uint16_t boundPort_ = 0;
  WakeEvent stop_;
  std::thread thread_;
  std::atomic<uint64_t> received_{0};
  std::atomic<uint64_t> requests_{0};
};

}  // namespace tavix::devsim
