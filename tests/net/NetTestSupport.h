#pragma once
// Helpers of the network tests: golden files and a blocking loopback client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::net::test {

inline std::filesystem::path GoldenDir() { return std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "net" / "golden"; }

inline std::string Golden(const std::string& name) {
  const std::string bytes = tavix::test::ReadFile(GoldenDir() / name);
  if (bytes.empty()) ADD_FAILURE() << "golden file missing: " << name;
  return bytes;
}

// Runs step until done() holds; fails the test after a generous bound (a guard against a
// hang, not a timing assumption).
inline bool DriveUntil(const std::function<void()>& step, const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << "condition not reached";
      return false;
    }
    step();
  }
  return true;
}

// A blocking IPv4 client on 127.0.0.1.
class LoopbackClient {
 public:
  explicit LoopbackClient(uint16_t port, int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  }
  ~LoopbackClient() { Close(); }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  bool Connected() const { return connected_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool SendAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // Reads exactly n bytes (less when the peer closes first).
  std::string ReadExactly(size_t n) {
    std::string out;
    char buffer[65536];
    while (out.size() < n) {
      const size_t want = std::min(sizeof(buffer), n - out.size());
      const ssize_t got = recv(fd_, buffer, want, 0);
      if (got <= 0) break;
      out.append(buffer, static_cast<size_t>(got));
    }
    return out;
  }
  // True when the peer has closed (reads to the end).
  bool ReadsEof() {
    char buffer[4096];
    while (true) {
      const ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
      if (got == 0) return true;
      if (got < 0) return false;
    }
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace tavix::net::test
