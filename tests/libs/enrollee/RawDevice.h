#pragma once
// A device link written byte by byte, for the packets the plug-in sends and for the
// malformed input it must refuse.
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

#include "sdk/devproto/PacketSplitter.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/libs/enrollee/EnrolleeRig.h"

namespace tavix::enrollee::test {

class RawDevice {
 public:
  explicit RawDevice(uint16_t port) : fd_(devsim::ConnectTcp("127.0.0.1", port, kWaitMs)) {}
  ~RawDevice() { devsim::CloseSocket(fd_); }
  RawDevice(const RawDevice&) = delete;
  RawDevice& operator=(const RawDevice&) = delete;

  bool ok() const { return fd_ >= 0; }
  bool Send(const Bytes& bytes) { return devsim::SendAll(fd_, bytes); }

  // The next packet from the plug-in; empty when the link closed or nothing came in time.
  Bytes Next(int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Packet packet;
    while (true) {
      if (splitter_.Next(packet) == devproto::PacketSplitter::State::Ready) return packet.Serialize();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) != 1) return {};
      uint8_t buffer[4096];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed_ = true;
        return {};
      }
      splitter_.Feed(buffer, static_cast<size_t>(n));
    }
  }
  // The next packet with the given command, skipping others (heartbeats).
  Bytes NextOf(uint8_t command) {
    while (true) {
      Bytes p = Next();
      if (p.empty() || p[0] == command) return p;
    }
  }
  // True when the plug-in closes the link (anything it still sends is skipped).
  bool WaitClosed() {
    while (!closed_) {
      if (Next().empty() && !closed_) return false;
    }
    return true;
  }

 private:
  int fd_;
  bool closed_ = false;
  devproto::PacketSplitter splitter_;
};

inline Bytes Registration(const std::string& id, int index, uint8_t mark = 7) {
  Bytes p = Header(0xB4);
  p[8] = mark;
  p[28] = static_cast<uint8_t>(index);
  return WithBody(p, id);
}

// A 64-byte login reply: status 0, channel count, login id, a zero summary.
inline Bytes LoginReply(int channels, uint32_t loginId) {
  Bytes p = Header(0xB0);
  p[10] = static_cast<uint8_t>(channels);
  PutU32(p, 16, loginId);
  return WithBody(p, std::string(32, '\0'));
}

}  // namespace tavix::enrollee::test
