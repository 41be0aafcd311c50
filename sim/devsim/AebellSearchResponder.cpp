/*
 * Runs the search socket on a thread of its own. Start binds the socket, clears the wake event and
 * starts Run, which waits on both at once, counts each datagram and answers a valid request with
 * one Reply per camera. Stop wakes the thread, joins it and only then closes the socket, since Run
 * uses the descriptor until it returns. The camera list does not change after construction, so Run
 * reads it without a lock.
 */
#include "sim/devsim/AebellSearchResponder.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"
#include "sim/devsim/SocketUtil.h"

namespace tavix::devsim {

AebellSearchResponder::AebellSearchResponder(std::string listenAddress, uint16_t port, std::vector<Camera> cameras)
    : listenAddress_(std::move(listenAddress)), listenPort_(port), cameras_(std::move(cameras)) {}

AebellSearchResponder::~AebellSearchResponder() { Stop(); }

bool AebellSearchResponder::Start() {
  if (thread_.joinable()) return true;
  if (!stop_.valid()) return false;
  socket_ = OpenUdpSocket(listenAddress_, listenPort_, &boundPort_);
  if (socket_ < 0) {
    TAVIX_LOG_ERROR("AEBell search: cannot bind " + listenAddress_ + ":" + std::to_string(listenPort_));
    return false;
  }
  // A signal left by an earlier Stop would make the new thread return at once.
  stop_.Clear();
  thread_ = std::thread([this] { Run(); });
  return true;
}

void AebellSearchResponder::Stop() {
  if (thread_.joinable()) {
    stop_.Signal();
    thread_.join();
  }
  CloseSocket(socket_);
}

bool AebellSearchResponder::IsRequest(const uint8_t* data, size_t size) {
  // The size is tested first, so the reads up to byte 7 stay inside the datagram.
  return size == 17 && std::memcmp(data, "AEBN", 4) == 0 && devproto::ReadU16(data + 4) == 17 &&
         devproto::ReadU16(data + 6) == 9901;
}

std::vector<uint8_t> AebellSearchResponder::Reply(const Camera& camera) {
  std::vector<uint8_t> reply(kReplySize, 0);
  std::memcpy(reply.data(), "AEBN", 4);
  devproto::WriteU16(&reply[4], 1296);
  devproto::WriteU16(&reply[6], 9911);
  // A longer name is cut to 16 bytes; a shorter one stays zero-padded.
  std::memcpy(&reply[272], camera.name.data(), std::min<size_t>(camera.name.size(), 16));
  std::memcpy(&reply[309], camera.address.data(), std::min<size_t>(camera.address.size(), 15));
  devproto::WriteU16(&reply[668], camera.port);
  return reply;
}

void AebellSearchResponder::Run() {
  std::vector<uint8_t> buffer(2048);
  while (true) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // The stop event is looked at before the socket, so waiting requests do not delay Stop.
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) continue;
    ++received_;
    if (!IsRequest(buffer.data(), static_cast<size_t>(n))) continue;
    ++requests_;
    for (const Camera& camera : cameras_) {
      const std::vector<uint8_t> reply = Reply(camera);
      sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    }
  }
}

}  // namespace tavix::devsim
