/*
 * Runs a small TCP server inside the test process. One thread accepts connections and gives each
 * its own thread, which cuts the received bytes into packets, gets the replies to each packet and
 * sends them in order. Login, media bind and heartbeat are answered here. The test's function gets
 * the rest on the link's thread without the lock held, so it must cope with parallel calls if
 * several links send requests. A pipe that becomes readable ends the waits of these threads on
 * destruction.
 */
#pragma once
// A device on a loopback port written for one test: it logs every client in, binds every
// media link and then leaves it silent, and answers other requests with what the test's
// function returns (nothing for an empty list). For answers a simulated device never
// gives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/SessionPackets.h"

namespace tavix::netsdk::test {

class ScriptedDevice {
 public:
  using AnswerFn = std::function<std::vector<devproto::Packet>(const devproto::Packet&)>;
  static constexpr uint32_t kLoginId = 0x5150;

  // port() stays 0 if the socket can't be bound, listened on or read back. The accept thread
  // starts last because it uses both the socket and the pipe.
  explicit ScriptedDevice(AnswerFn answer, uint8_t channels = 4) : answer_(std::move(answer)), channels_(channels) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(listenFd_, 16) == 0 &&
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
      port_ = ntohs(sa.sin_port);
    }
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
    accept_ = std::thread([this] { AcceptLoop(); });
  }
  // The byte is never read, so the pipe stays readable and wakes every polling thread, not just
  // one. The accept thread is joined first: after that links_ can't grow and can be walked without
  // a lock.
  ~ScriptedDevice() {
    if (stop_[1] >= 0) (void)!write(stop_[1], "x", 1);
    accept_.join();
    for (auto& t : links_) t.join();
    close(listenFd_);
    close(stop_[0]);
    close(stop_[1]);
  }
  ScriptedDevice(const ScriptedDevice&) = delete;
  ScriptedDevice& operator=(const ScriptedDevice&) = delete;

  uint16_t port() const { return port_; }
  // Logins from now on get these bytes instead of the device's own success reply.
  void AnswerLoginsWith(devproto::Packet reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    loginReply_ = std::move(reply);
  }
  // Waits until `count` media links were bound.
  bool WaitForBinds(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // binds_ counts from construction and is never reset, so a second wait must ask for the total.
    // Returns false if the time runs out first.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return binds_ >= count; });
  }

 private:
  void AcceptLoop() {
    while (true) {
      pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) links_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    devproto::PacketSplitter splitter;
    std::vector<uint8_t> buffer(65536);
    while (true) {
      devproto::Packet request;
      // Takes out every complete packet before polling again: bytes already in the splitter would
      // not make the socket readable, and a request could wait there unanswered.
      while (splitter.Next(request) == devproto::PacketSplitter::State::Ready) {
        for (const auto& reply : Answer(request)) {
          const std::vector<uint8_t> bytes = reply.Serialize();
          if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) break;
        }
        request = devproto::Packet();
      }
      pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) break;
      const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0 || !splitter.Feed(buffer.data(), static_cast<size_t>(n))) break;
    }
    close(fd);
  }

  std::vector<devproto::Packet> Answer(const devproto::Packet& request) {
    if (request.command() == devproto::cmd::kLogin) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy and keeps the original, so each later login gets the same bytes.
        if (loginReply_) return {*loginReply_};
      }
      devproto::LoginReply reply;
      reply.channels = channels_;
      reply.loginId = kLoginId;
      reply.summary.channels = channels_;
      reply.summary.channelsCopy = channels_;
      reply.summary.serial = "SCRIPTED";
      return {devproto::EncodeLoginReply(reply)};
    }
    if (request.command() == devproto::cmd::kMediaBind) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Raised under the lock so that WaitForBinds can't miss the change between its check and
        // its sleep. The count goes up before the answer is sent.
        ++binds_;
      }
      changed_.notify_all();
      return {devproto::EncodeMediaBindAnswer(request, devproto::ResultCode::Ok)};
    }
    if (request.command() == devproto::cmd::kHeartbeat) return {devproto::EncodeHeartbeatReply()};
    return answer_ ? answer_(request) : std::vector<devproto::Packet>{};
  }

  AnswerFn answer_;
  uint8_t channels_;
  int listenFd_ = -1;
  int stop_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread accept_;
  std::vector<std::thread> links_;  // the accept thread only, then the destructor
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t binds_ = 0;  // guarded by mutex_
  std::optional<devproto::Packet> loginReply_;  // guarded by mutex_
};

}  // namespace tavix::netsdk::test
