#pragma once
// The two UDP sockets of the camera search, one a protocol (0: the device's own search, 1:
// AEBell), each with a receiver thread that hands every datagram to the handler. Targets and
// bound ports come from the process's search target (platform/LanSearchTarget.h). Stop
// shuts the sockets down, which ends the receivers' blocking receives, joins them and closes
// the sockets. A socket that cannot be bound, and a receive error other than an interrupted
// call, are logged and end that socket's receiver; nothing is retried in a loop.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/LanSearchTarget.h"

namespace tavix::paramdesk {

class CLanSearchSocket {
 public:
  static constexpr size_t kReceiveBufferSize = 102400;
  static constexpr int kSources = 2;
  // Called on a receiver thread: source 0 or 1, the sender's IPv4 address (network byte
  // order), the datagram (valid only during the call).
  using Handler = std::function<void(int source, uint32_t sender, const uint8_t* data, size_t size)>;

  CLanSearchSocket() = default;
  ~CLanSearchSocket();
  CLanSearchSocket(const CLanSearchSocket&) = delete;
  CLanSearchSocket& operator=(const CLanSearchSocket&) = delete;

  // 1 when at least one socket receives; -1 when started already, without a handler, or
  // when neither socket could be bound.
  int Start(Handler handler, const platform::LanSearchTarget& target = platform::GetLanSearchTarget());
  // The bytes sent to that source's target, or -1.
  int Send(int source, const uint8_t* data, size_t size);
  // Any number of times; returns once both receivers have ended.
  void Stop();

  bool Started() const;
  // Whether that source's receiver still runs.
  bool Receiving(int source) const;
  // The port a source's socket is bound to (0 when it has none).
  uint16_t BoundPort(int source) const;

 private:
  struct Line {
    int fd = -1;
    uint16_t bound = 0;
    uint32_t targetAddress = 0;  // network byte order
    uint16_t targetPort = 0;
    std::thread receiver;
    std::atomic<bool> running{false};
  };
  void Receive(int source);

  mutable std::mutex mutex_;  // Start, Send and Stop against each other
  Line lines_[kSources];
  Handler handler_;  // set before the receivers start, cleared after they end
  std::atomic<bool> stopping_{false};
  bool started_ = false;
};

}  // namespace tavix::paramdesk
