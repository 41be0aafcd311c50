#pragma once
// One UDP socket with its receive thread; datagrams go to a settable target address.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Events.h"

namespace tavix::lanscout {

class CBroadcastSocket {
 public:
  static constexpr size_t kReceiveBufferSize = 102400;
  static constexpr uint16_t kDefaultPort = 5050;
  static constexpr int64_t kStopWaitMs = 5000;

  CBroadcastSocket();
  virtual ~CBroadcastSocket();
  CBroadcastSocket(const CBroadcastSocket&) = delete;
  CBroadcastSocket& operator=(const CBroadcastSocket&) = delete;

  // Stops the receive thread (waiting at most kStopWaitMs) and closes the socket.
  virtual void Close();

  // 2 when already open, 1 when opened, -1 when the socket or thread cannot be made.
  int Open();
  bool IsOpen() const;
  // Sends one datagram to the target: the bytes sent or -1.
  int Send(const uint8_t* data, size_t size);
  // False for a text that is no IPv4 address or for port 0; the target then stays.
  bool SetTarget(const std::string& address, uint16_t port);
  // The target's port (host byte order): the search port devices answer from.
  uint16_t TargetPort() const;

 protected:
  // Called on the receive thread for each datagram, with its sender.
  virtual void OnReceive(const uint8_t* data, size_t size, const sockaddr_in& from);

 private:
  // One open period of the socket: a thread that outlives a timed-out stop keeps only
  // its own state, never the next period's.
  struct Run {
    int fd = -1;
    std::thread::id threadId;
    platform::CEvent stop{true, false};
    platform::CEvent done{true, false};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kReceiveBufferSize);
  };
  void ReceiveLoop(std::shared_ptr<Run> run);

  mutable std::mutex mutex_;
  std::shared_ptr<Run> run_;  // guarded by mutex_
  std::thread thread_;        // guarded by mutex_
  sockaddr_in target_{};      // guarded by mutex_
};

}  // namespace tavix::lanscout
