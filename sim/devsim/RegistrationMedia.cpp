/*
 * Connects a registered device's main-link requests to its live video, talk and PTZ parts.
 * Requests arrive through the handler installed in the constructor, on the client's thread. A new
 * login is noticed when a live or talk request asks for the current session: the old session is
 * then ended and the channels are attached to the new links. The handler holds a pointer to this
 * object, so the client must be stopped before the object is destroyed.
 */
#include "sim/devsim/RegistrationMedia.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/MediaPackets.h"

namespace tavix::devsim {

using devproto::Packet;
namespace cmd = devproto::cmd;

namespace {
LiveStreams::Options OptionsFor(const DeviceProfile& device) {
  LiveStreams::Options options;
  options.deviceName = device.name;
  options.channels = device.channels;
  return options;
}
}  // namespace

RegistrationMedia::RegistrationMedia(const DeviceProfile& device, RegistrationClient& client,
                                     RegistrationClient::RequestHandler others)
    : client_(client),
      channels_(device.channels),
      others_(std::move(others)),
      ptz_(device.channels),
      live_(OptionsFor(device), &ptz_) {
  client_.SetRequestHandler([this](const Packet& request) { return Handle(request); });
}

RegistrationMedia::~RegistrationMedia() { live_.Stop(); }

uint32_t RegistrationMedia::CurrentSession() {
  const uint32_t now = client_.loginId();
  uint32_t old = 0;
  {
    // The lock covers only the swap of ids, so the old session is ended and links are attached
    // without holding it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (now == session_) return now;
    old = session_;
    session_ = now;
  }
  if (old != 0) {
    live_.EndSession(old);
    talk_.EndSession(old);
  }
  // Channel 0 sends on link 1, as link 0 is the main link. With no login nothing is attached.
  for (int channel = 0; channel < channels_ && now != 0; ++channel) {
    const int index = channel + 1;
    live_.AttachLink(
        now, channel,
        [this, index](const std::vector<uint8_t>& bytes) {
          auto packet = Packet::Parse(bytes.data(), bytes.size());
          return packet && client_.Send(index, *packet);
        },
        {});
  }
  return now;
}

std::vector<Packet> RegistrationMedia::Handle(const Packet& request) {
  switch (request.command()) {
    case cmd::kLiveStart:
      live_.HandleRequest(CurrentSession(), request);
      return {};
    case cmd::kPtz: {
      auto ptz = devproto::DecodePtz(request);
      // A refused command is only logged; the peer gets no answer either way.
      if (!ptz || !ptz_.Apply(*ptz, platform::MonotonicMs())) {
        TAVIX_LOG_WARN("registered device: PTZ command refused");
      }
      return {};
    }
    case cmd::kTalk:
      return {talk_.HandleTalk(CurrentSession(), request)};
    case cmd::kTalkAudio:
      // Audio packets are sent straight to the main link through the callback, so no reply is
      // returned here.
      talk_.HandleAudio(CurrentSession(), request, true, [this](const Packet& p) { return client_.Send(0, p); });
      return {};
    default:
      return others_ ? others_(request) : RegistrationClient::NotSupported(request);
  }
}

}  // namespace tavix::devsim
