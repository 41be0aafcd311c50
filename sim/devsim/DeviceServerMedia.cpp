// The device server's media side: binding media links (0xF1), live video (0x11), PTZ
// (0x12) and talk (0xCD, 0xCE), handed to LiveStreams, PtzState and TalkAudio.
#include <poll.h>
#include <sys/socket.h>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/SocketUtil.h"

namespace tavix::devsim {

using devproto::Packet;
using devproto::ResultCode;
namespace cmd = devproto::cmd;

bool DeviceServer::PeerGone(const Link& link) {
  if (link.done) return true;
  pollfd p{link.fd, POLLRDHUP, 0};  // the socket stays open as long as the link
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

std::unique_ptr<LiveStreams> DeviceServer::NewLiveStreams() {
  LiveStreams::Options options;
  options.deviceName = device_.name;
  options.channels = device_.channels;
  options.sharedClip = settings_.sharedClip;
  options.audioCodecs = device_.AudioCodecs();
  options.deviceClockMs = [this] { return platform::WallMs() + clockOffset() * 1000; };
  return std::make_unique<LiveStreams>(std::move(options), &ptz_);
}

Packet DeviceServer::AnswerMediaBind(Link& link, const Packet& request) {
  AwaitMediaBindRelease();
  if (HasRole(link)) {
    // A main link or a bound media link keeps its role and stays open.
    TAVIX_LOG_WARN("device server: media bind refused: the link already has a role");
    return devproto::EncodeMediaBindAnswer(request, ResultCode::InvalidParameter);
  }
  auto bind = devproto::DecodeMediaBind(request);
  if (!bind) {
    TAVIX_LOG_WARN("device server: media bind refused: " + bind.what());
    shutdown(link.fd, SHUT_RD);  // a link without a role ends after this answer
    return devproto::EncodeMediaBindAnswer(request, ResultCode::InvalidParameter);
  }
  std::shared_ptr<Link> self;
  std::shared_ptr<Link> replaced;
  ResultCode result = ResultCode::NotLoggedIn;
  const int channels = device_.channels;
  const bool channelLink = bind->kind == devproto::MediaLinkKind::Channel;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bool sessionFound = false;
    for (const auto& other : links_) {
      if (other.get() == &link) self = other;
      if (other->loggedIn && other->loginId == bind->loginId && other->mediaKind == 0) sessionFound = true;
    }
    if (!sessionFound) {
      result = ResultCode::NotLoggedIn;
    } else if ((channelLink && (bind->index < 1 || bind->index > channels)) ||
               (!channelLink && bind->index != channels + 1)) {
      result = ResultCode::InvalidParameter;
    } else {
      result = ResultCode::Ok;
      for (const auto& other : links_) {
        if (other.get() != &link && other->mediaKind == static_cast<uint8_t>(bind->kind) &&
            other->boundLogin == bind->loginId && other->mediaIndex == bind->index) {
          // The index is taken; a link whose peer already left gives it up.
          if (PeerGone(*other)) {
            replaced = other;
          } else {
            result = ResultCode::Busy;
          }
        }
      }
      if (result == ResultCode::Ok) {
        link.boundLogin = bind->loginId;
        link.mediaIndex = bind->index;
        link.mediaKind = static_cast<uint8_t>(bind->kind);
      } else {
        replaced.reset();
      }
    }
  }
  if (result != ResultCode::Ok || !self) {
    TAVIX_LOG_WARN("device server: media bind refused (result " + std::to_string(static_cast<int>(result)) + ")");
    shutdown(link.fd, SHUT_RD);  // the link has no role: it ends after this answer
    return devproto::EncodeMediaBindAnswer(request, result);
  }
  // Drops a media link: its sender gives up at once and its thread sees the end.
  auto drop = [](Link& l) {
    l.dropRequested = true;
    std::lock_guard<std::mutex> lock(l.sendMutex);
    if (!l.closed) shutdown(l.fd, SHUT_RDWR);
  };
  if (replaced) drop(*replaced);
  std::weak_ptr<Link> weak = self;
  auto sender = [weak](const std::vector<uint8_t>& bytes) {
    auto l = weak.lock();
    if (!l) return false;
    std::lock_guard<std::mutex> lock(l->sendMutex);
    return !l->closed && SendAllUnlessCut(l->fd, bytes, l->dropRequested);
  };
  auto dropper = [weak, drop] {
    if (auto l = weak.lock()) drop(*l);
  };
  if (channelLink) {
    // The answer must go out before the first data: the bind answer is sent by this
    // thread right after we return, and the stream waits for a 0x11 on the main link.
    live_->AttachLink(bind->loginId, bind->index - 1, sender, dropper, self.get());
  } else {
    recordings_.AttachExtraLink(bind->loginId, sender, dropper, self.get());
  }
  return devproto::EncodeMediaBindAnswer(request, ResultCode::Ok);
}

std::vector<Packet> DeviceServer::AnswerMedia(Link& link, const Packet& request) {
  uint32_t session = 0;
  bool talkAudioWanted = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session = link.loginId;
    talkAudioWanted = link.kinds.count(devproto::kind::kTalkAudio) != 0;
  }
  switch (request.command()) {
    case cmd::kLiveStart:
      live_->HandleRequest(session, request);
      return {};
    case cmd::kPtz: {
      auto ptz = devproto::DecodePtz(request);
      if (!ptz) {
        TAVIX_LOG_WARN("device server: PTZ command refused: " + ptz.what());
      } else if (!ptz_.Apply(*ptz, platform::MonotonicMs())) {
        TAVIX_LOG_WARN("device server: PTZ command for channel " + std::to_string(ptz->channel) + " refused");
      }
      return {};
    }
    case cmd::kTalk:
      return {talk_.HandleTalk(session, request)};
    case cmd::kTalkAudio:
      talk_.HandleAudio(session, request, talkAudioWanted, [&link](const Packet& p) { return SendTo(link, p); });
      return {};
    default:
      return {};
  }
}

void DeviceServer::EndLink(const std::shared_ptr<Link>& link) {
  uint32_t login = 0;
  bool mainLink = false;
  uint8_t kind = link->mediaKind;
  uint8_t index = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mainLink = link->loggedIn && kind == 0;
    login = kind == 0 ? link->loginId : link->boundLogin;
    index = link->mediaIndex;
  }
  if (kind == static_cast<uint8_t>(devproto::MediaLinkKind::Channel)) {
    live_->DetachLink(login, index - 1, link.get());
    return;
  }
  if (kind == static_cast<uint8_t>(devproto::MediaLinkKind::Extra)) {
    recordings_.DetachExtraLink(login, link.get());
    return;
  }
  if (!mainLink) return;
  // The session ends: its streams, its talk and every media link of its login id.
  live_->EndSession(login);
  recordings_.EndSession(login);
  talk_.EndSession(login);
  std::vector<std::shared_ptr<Link>> media;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& other : links_) {
      if (other->mediaKind != 0 && other->boundLogin == login) media.push_back(other);
    }
  }
  for (const auto& other : media) {
    other->dropRequested = true;
    std::lock_guard<std::mutex> lock(other->sendMutex);
    if (!other->closed) shutdown(other->fd, SHUT_RDWR);
  }
}

size_t DeviceServer::SendRawOnMediaLinks(const std::vector<uint8_t>& bytes) { return live_->SendRaw(bytes); }

size_t DeviceServer::DropMediaLinks() {
  std::vector<std::shared_ptr<Link>> media;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& link : links_) {
      if (link->mediaKind != 0) media.push_back(link);
    }
  }
  size_t dropped = 0;
  for (const auto& link : media) {
    link->dropRequested = true;
    std::lock_guard<std::mutex> lock(link->sendMutex);
    if (link->closed) continue;
    shutdown(link->fd, SHUT_RDWR);
    ++dropped;
  }
  return dropped;
}

bool DeviceServer::SendOnMediaLink(uint32_t loginId, uint8_t kind, uint8_t index, const Packet& packet) {
  std::shared_ptr<Link> target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& link : links_) {
      if (link->mediaKind == kind && link->boundLogin == loginId && link->mediaIndex == index) target = link;
    }
  }
  return target && SendTo(*target, packet);
}

}  // namespace tavix::devsim
