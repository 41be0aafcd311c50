/*
 * Opens and reads one media connection to the device. Open connects, binds the socket to a login
 * and checks the answer; only a bound link is handed out. Start then runs a thread that splits the
 * incoming bytes into packets and passes data packets to onPacket until the link fails, when
 * onLost is called once, or until Close. Close raises closing_ before shutting the socket down,
 * which is how the thread tells a wanted end from a lost link.
 */
#include "sdk/netsdk/internal/MediaLink.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/netsdk/NetSdk.h"

namespace tavix::netsdk {

using devproto::Packet;
using devproto::PacketSplitter;
using devproto::PacketView;
namespace cmd = devproto::cmd;

int32_t MediaLink::Open(const std::string& address, uint16_t port, uint32_t loginId, devproto::MediaLinkKind kind,
                        uint8_t index, int waitMs, std::shared_ptr<MediaLink>* out) {
  std::shared_ptr<MediaLink> link(new MediaLink());
  link->index_ = index;
  // Connecting and the bind answer share one time budget: with waitMs 3000 and 1000 ms spent
  // connecting, 2000 ms remain for the answer.
  const int64_t deadline = platform::MonotonicMs() + waitMs;
  switch (link->socket_.Connect(address, port, waitMs)) {
    case SocketLink::ConnectResult::Connected:
      break;
    case SocketLink::ConnectResult::TimedOut:
      return NETSDK_ERR_TIMEOUT;
    default:
      return NETSDK_ERR_CONNECT;
  }
  devproto::MediaBind bind;
  bind.loginId = loginId;
  bind.kind = kind;
  bind.index = index;
  if (!link->socket_.SendAll(devproto::EncodeMediaBind(bind).Serialize())) return NETSDK_ERR_LINK_LOST;
  // The answer: exactly one 32-byte packet before any data.
  std::vector<uint8_t> answer;
  while (answer.size() < devproto::kHeaderSize) {
    const int64_t left = deadline - platform::MonotonicMs();
    if (left <= 0) return NETSDK_ERR_TIMEOUT;
    pollfd p{link->socket_.fd(), POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    uint8_t buffer[devproto::kHeaderSize];
    // Asks for no more than the header still lacks: bytes past it belong to the data stream, and
    // Run's splitter would miss them.
    const ssize_t n = recv(link->socket_.fd(), buffer, devproto::kHeaderSize - answer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return NETSDK_ERR_LINK_LOST;
    answer.insert(answer.end(), buffer, buffer + n);
  }
  auto reply = Packet::Parse(answer.data(), answer.size());
  if (!reply || reply->command() != cmd::kMediaBind) {
    TAVIX_LOG_WARN("media link to " + address + ": bind answer refused" + (reply ? "" : ": " + reply.what()));
    return NETSDK_ERR_MALFORMED;
  }
  auto decoded = devproto::DecodeMediaBind(*reply);
  // The answer must echo the login and index sent before its result code is looked at.
  if (!decoded || decoded->loginId != loginId || decoded->index != index) {
    TAVIX_LOG_WARN("media link to " + address + ": bind answer for another link refused");
    return NETSDK_ERR_MALFORMED;
  }
  switch (reply->result()) {
    case devproto::ResultCode::Ok:
      break;
    case devproto::ResultCode::NotLoggedIn:
      return NETSDK_ERR_BAD_HANDLE;
    case devproto::ResultCode::Busy:
      return NETSDK_ERR_BUSY;
    case devproto::ResultCode::InvalidParameter:
      return NETSDK_ERR_BAD_ARGUMENT;
    default:
      return NETSDK_ERR_REFUSED;
  }
  *out = std::move(link);
  return NETSDK_NOERROR;
}

MediaLink::~MediaLink() {
  Close();
  // Destroying a joinable std::thread would end the process.
  if (thread_.joinable()) thread_.detach();  // only when the last owner was the thread itself
}

void MediaLink::Start(PacketFn onPacket, LostFn onLost, int silenceMs) {
  // Held until threadId_ is set, so a Close called by the new thread waits for it. The thread
  // keeps the link alive through self.
  std::lock_guard<std::mutex> lock(closeMutex_);
  if (closed_ || thread_.joinable()) return;
  auto self = shared_from_this();
  thread_ = std::thread([self, onPacket = std::move(onPacket), onLost = std::move(onLost), silenceMs]() mutable {
    self->Run(std::move(onPacket), std::move(onLost), silenceMs);
  });
  threadId_ = thread_.get_id();
}

void MediaLink::Close() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(closeMutex_);
    if (closed_) return;
    closed_ = true;
    closing_ = true;
    socket_.Shutdown();
    // The link's thread cannot join itself, so a Close from one of its handlers leaves the thread
    // to run out. Other callers join it after the lock is released.
    if (thread_.joinable() && !OnLinkThread()) thread = std::move(thread_);
  }
  if (thread.joinable()) thread.join();
}

void MediaLink::Run(PacketFn onPacket, LostFn onLost, int silenceMs) {
  pthread_setname_np(pthread_self(), "netsdk-media");
  PacketSplitter splitter;
  std::vector<uint8_t> buffer(65536);
  std::string why;
  int64_t lastHeardMs = platform::MonotonicMs();
  if (silenceMs > 0) {
    // Reads give up now and then, so that silence is noticed without a poll per read. The
    // silence is seen at most a quarter of it late.
    const int stepMs = std::clamp(silenceMs / 4, 1, 250);
    // With silenceMs 400 a read gives up after 100 ms; with 2000 the step is capped at 250 ms. The
    // lower bound of 1 matters because a zero SO_RCVTIMEO means no timeout.
    timeval step{stepMs / 1000, (stepMs % 1000) * 1000};
    setsockopt(socket_.fd(), SOL_SOCKET, SO_RCVTIMEO, &step, sizeof step);
  }
  while (why.empty()) {
    if (silenceMs > 0 && platform::MonotonicMs() - lastHeardMs >= silenceMs) {
      why = "nothing received for " + std::to_string(silenceMs) + " ms";
      break;
    }
    const ssize_t n = recv(socket_.fd(), buffer.data(), buffer.size(), 0);
    // A timeout or a signal is no failure; the loop goes on to check the silence.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (closing_) return;
      continue;
    }
    if (n <= 0) {
      why = "closed by the peer";
      break;
    }
    if (!splitter.Feed(buffer.data(), static_cast<size_t>(n))) {
      why = "framing broken";
      break;
    }
    PacketView packet;
    while (why.empty()) {
      const auto state = splitter.NextView(packet);
      if (state == PacketSplitter::State::NeedMore) break;
      if (state == PacketSplitter::State::Failed) {
        refused_.fetch_add(1);
        why = "packet refused: " + splitter.failure();
        break;
      }
      if (closing_) break;
      lastHeardMs = platform::MonotonicMs();  // whole packets only: a trickle of bytes is silence
      switch (packet.command()) {
        case cmd::kHeartbeatReply:
          break;
        case cmd::kLiveData:
        case cmd::kPlayData:
          onPacket(packet);
          break;
        // An unexpected command drops the packet but keeps the link, unlike a framing failure.
        default:
          refused_.fetch_add(1);
          TAVIX_LOG_WARN("media link " + std::to_string(index_) + ": unexpected packet " +
                         std::to_string(packet.command()) + " dropped");
          break;
      }
    }
    if (closing_) return;
  }
  // Shutdown makes recv return 0, which looks like a close by the peer, so a wanted close is told
  // apart here and onLost is not called.
  if (closing_) return;
  TAVIX_LOG_WARN("media link " + std::to_string(index_) + " lost: " + why);
  onLost(why);
}

}  // namespace tavix::netsdk
