/*
 * Runs an IPv4 UDP socket together with a thread that passes each datagram it receives to the
 * virtual OnReceive. Open binds the descriptor and starts the thread on a shared Run; Send uses
 * that Run's descriptor until Close takes the Run away. The thread holds its own reference to the
 * Run, so buffer and events outlive a detach. OnReceive runs without the mutex, so an override may
 * call Send, TargetPort or Close.
 */
#include "libs/lanscout/internal/CBroadcastSocket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Log.h"

namespace tavix::lanscout {

namespace {
constexpr int kPollMs = 100;
constexpr const char* kSourceName = "BroadastSocket";

int BindUdp(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  // Without this option the kernel refuses to send to the default target, 255.255.255.255.
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  sa.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    // close() may overwrite errno, and Open decides by EADDRINUSE whether to try again with a free
    // port.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}
}  // namespace

CBroadcastSocket::CBroadcastSocket() {
  target_.sin_family = AF_INET;
  target_.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  target_.sin_port = htons(kDefaultPort);
}

CBroadcastSocket::~CBroadcastSocket() { CBroadcastSocket::Close(); }

bool CBroadcastSocket::SetTarget(const std::string& address, uint16_t port) {
  in_addr parsed{};
  if (port == 0 || inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  target_.sin_addr = parsed;
  target_.sin_port = htons(port);
  return true;
}

uint16_t CBroadcastSocket::TargetPort() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ntohs(target_.sin_port);
}

bool CBroadcastSocket::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return run_ != nullptr;
}

int CBroadcastSocket::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (run_) return 2;
  // The search port of the target; when something on this machine holds it already (a
  // device on the same host), any free port serves: devices answer to the sender.
  int fd = BindUdp(ntohs(target_.sin_port));
  if (fd < 0 && errno == EADDRINUSE) fd = BindUdp(0);
  if (fd < 0) return -1;
  TAVIX_LOG_DEBUG(std::string("create socket ") + kSourceName + " " + std::to_string(fd));
  auto run = std::make_shared<Run>();
  run->fd = fd;
  try {
    thread_ = std::thread([this, run] { ReceiveLoop(run); });
  } catch (...) {
    // run_ is not set yet, so a later Close would not find this descriptor; it has to be closed
    // here.
    close(fd);
    return -1;
  }
  // Written while mutex_ is held. Close takes the Run under the same mutex, so it sees the id even
  // when the new thread calls it at once.
  run->threadId = thread_.get_id();
  run_ = std::move(run);
  return 1;
}

int CBroadcastSocket::Send(const uint8_t* data, size_t size) {
  // Held during sendto, so that Close cannot take the Run and close the descriptor in the middle
  // of a send.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!run_ || data == nullptr) return -1;
  const ssize_t sent =
      sendto(run_->fd, data, size, 0, reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
  return sent < 0 ? -1 : static_cast<int>(sent);
}

void CBroadcastSocket::Close() {
  std::shared_ptr<Run> run;
  std::thread thread;
  {
    // Moving both out under the lock makes a second Close return early. The wait below runs
    // unlocked, because a callback in progress may need this mutex to finish.
    std::lock_guard<std::mutex> lock(mutex_);
    run = std::move(run_);
    thread = std::move(thread_);
  }
  if (!run) return;
  run->stop.Set();
  if (thread.joinable()) {
    if (run->threadId == std::this_thread::get_id()) {
      // Closed from a callback: the thread leaves once the callback returns.
      thread.detach();
    } else if (run->done.Wait(kStopWaitMs)) {
      thread.join();
    } else {
      TAVIX_LOG_WARN("receive thread did not stop within " + std::to_string(kStopWaitMs) + " ms");
      thread.detach();
    }
  }
  TAVIX_LOG_DEBUG(std::string("close socket ") + kSourceName + " " + std::to_string(run->fd));
  close(run->fd);
}

void CBroadcastSocket::OnReceive(const uint8_t*, size_t, const sockaddr_in&) {}

void CBroadcastSocket::ReceiveLoop(std::shared_ptr<Run> run) {
  while (!run->stop.IsSet()) {
    pollfd p{run->fd, POLLIN, 0};
    const int ready = poll(&p, 1, kPollMs);
    // The stop flag is looked at before the socket is touched again: after a stop the
    // descriptor may already be closed.
    if (run->stop.IsSet()) break;
    if (ready <= 0) continue;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = recvfrom(run->fd, run->buffer.data(), run->buffer.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      // After a lasting error the loop pauses up to 100 ms instead of spinning; a stop ends the
      // pause early.
      if (errno != EINTR && errno != EAGAIN) run->stop.Wait(kPollMs);
      continue;
    }
    OnReceive(run->buffer.data(), static_cast<size_t>(n), from);
  }
  TAVIX_LOG_DEBUG(std::string("exit thread ") + kSourceName);
  run->done.Set();
}

}  // namespace tavix::lanscout
