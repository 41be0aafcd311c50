#pragma once
// Helpers for the LAN search tests: a collector for the library's callbacks and a
// scripted device on loopback that answers with hand-made datagrams. Every wait has an
// upper bound and returns as soon as the awaited thing happens.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "libs/lanscout/LanScout.h"

namespace tavix::lanscout::test {

inline constexpr int kWaitMs = 5000;

struct ModifyOutcome {
  int code;
  std::string text;
  int user;
};

// Records every callback of the library (one instance per process, reset per test).
class CallbackLog {
 public:
  static CallbackLog& Get() {
    static CallbackLog log;
    return log;
  }
  static int OnFound(const FoundDeviceRecord* record, int user) {
    Get().AddRecord(*record, user);
    return 0;
  }
  static void OnModify(int code, const char* text, int user) { Get().AddModify({code, text, user}); }

  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
    users_.clear();
    modifies_.clear();
  }
  // True once at least `count` records have arrived.
  bool WaitRecords(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return records_.size() >= count; });
  }
  bool WaitModifies(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return modifies_.size() >= count; });
  }
  std::vector<FoundDeviceRecord> Records() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  std::vector<int> Users() {
    std::lock_guard<std::mutex> lock(mutex_);
    return users_;
  }
  std::vector<ModifyOutcome> Modifies() {
    std::lock_guard<std::mutex> lock(mutex_);
    return modifies_;
  }

 private:
  void AddRecord(const FoundDeviceRecord& record, int user) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(record);
    users_.push_back(user);
    cv_.notify_all();
  }
  void AddModify(ModifyOutcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    modifies_.push_back(std::move(outcome));
    cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<FoundDeviceRecord> records_;
  std::vector<int> users_;
  std::vector<ModifyOutcome> modifies_;
};

// A device on a loopback address (127.0.0.1 unless told) that answers whoever last sent
// to it; port 0 takes a free one.
class ScriptedDevice {
 public:
  explicit ScriptedDevice(const char* address = "127.0.0.1", uint16_t port = 0) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, address, &sa.sin_addr);
    sa.sin_port = htons(port);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    socklen_t len = sizeof sa;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
  }
  ~ScriptedDevice() { close(fd_); }
  ScriptedDevice(const ScriptedDevice&) = delete;
  ScriptedDevice& operator=(const ScriptedDevice&) = delete;

  uint16_t port() const { return port_; }
  bool bound() const { return bound_; }
  // Whoever last sent to this device.
  const sockaddr_in& peer() const { return peer_; }
  // Sends to another device's last sender, as if it answered.
  void ReplyTo(const sockaddr_in& to, const std::vector<uint8_t>& bytes) const {
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  // The next datagram sent to this device; its sender becomes the reply address.
  std::optional<std::vector<uint8_t>> Receive() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) != 1) return std::nullopt;
    std::vector<uint8_t> buffer(102400);
    socklen_t len = sizeof peer_;
    const ssize_t n = recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&peer_), &len);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
  }
  void Reply(const std::vector<uint8_t>& bytes) const {
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&peer_), sizeof peer_);
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  bool bound_ = false;
  sockaddr_in peer_{};
};

}  // namespace tavix::lanscout::test
