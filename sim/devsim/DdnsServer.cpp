/*
 * Answers DDNS address queries over TCP from an in-memory table of names. Start opens the
 * listening socket and a thread; that thread takes one connection at a time, reads one packet,
 * sends one reply and closes. Stop signals the wake event, which interrupts both the wait for a
 * connection and the wait for a request, then joins before closing the socket. The table and the
 * query counter are shared with callers under mutex_.
 */
#include "sim/devsim/DdnsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/Packet.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sim/devsim/SocketUtil.h"

namespace tavix::devsim {

namespace {
constexpr int kRequestWaitMs = 2000;
constexpr size_t kMaxAddressBytes = 1023;
}  // namespace

DdnsServer::DdnsServer(std::string listenAddress, uint16_t listenPort)
    : listenAddress_(std::move(listenAddress)), listenPort_(listenPort) {}

DdnsServer::~DdnsServer() { Stop(); }

bool DdnsServer::Start() {
  if (thread_.joinable()) return true;
  if (!wake_.valid()) return false;
  listenFd_ = ListenTcp(listenAddress_, listenPort_, 8, &port_);
  if (listenFd_ < 0) {
    TAVIX_LOG_ERROR("DDNS server: cannot listen on " + listenAddress_);
    return false;
  }
  // Stop leaves the wake event signalled; without this clear a restarted thread would return from
  // its first poll.
  wake_.Clear();
  thread_ = std::thread([this] { Run(); });
  return true;
}

void DdnsServer::Stop() {
  if (!thread_.joinable()) return;
  wake_.Signal();
  thread_.join();
  // Closed after the join, since Run polls and accepts on this socket until it returns.
  CloseSocket(listenFd_);
}

void DdnsServer::SetAddress(const std::string& name, const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (address.empty()) {
    addresses_.erase(name);
  } else {
    addresses_[name] = address.substr(0, kMaxAddressBytes);
  }
}

size_t DdnsServer::queries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queries_;
}

void DdnsServer::Run() {
  while (true) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Serve(fd);
    CloseSocket(fd);
  }
}

void DdnsServer::Serve(int fd) {
  devproto::PacketSplitter splitter;
  devproto::Packet request;
  std::vector<uint8_t> buffer(4096);
  // One deadline for the whole request, not for each recv: a client sending one byte a second is
  // still dropped after 2000 ms, so the next connection gets its turn.
  const int64_t deadline = platform::MonotonicMs() + kRequestWaitMs;
  while (true) {
    const auto state = splitter.Next(request);
    if (state == devproto::PacketSplitter::State::Ready) break;
    if (state == devproto::PacketSplitter::State::Failed) {
      TAVIX_LOG_WARN("DDNS server: request refused: " + splitter.failure());
      return;
    }
    const int64_t left = deadline - platform::MonotonicMs();
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
    if (left <= 0 || poll(fds, 2, static_cast<int>(left)) <= 0 || (fds[1].revents & POLLIN)) return;
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) return;
    splitter.Feed(buffer.data(), static_cast<size_t>(n));
  }
  devproto::Packet reply(devproto::cmd::kDdnsQuery);
  if (request.command() != devproto::cmd::kDdnsQuery) {
    TAVIX_LOG_WARN("DDNS server: unknown request refused");
    reply.SetResult(devproto::ResultCode::NotSupported);
  } else {
    const std::string name(request.body().begin(), request.body().end());
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the lookup, so a name without an address counts too, while another command
    // does not. The name must match the table's key byte for byte.
    ++queries_;
    auto it = addresses_.find(name);
    if (it == addresses_.end()) {
      reply.SetResult(devproto::ResultCode::NoData);
    } else {
      reply.SetBody(reinterpret_cast<const uint8_t*>(it->second.data()), it->second.size());
    }
  }
  SendAll(fd, reply.Serialize());
}

}  // namespace tavix::devsim
