#pragma once
// Live video, PTZ and talk of a device that registered itself with the proxy: it answers
// the requests the proxy forwards on the registration main link and sends live data on the
// registration media links (index channel + 1), as a direct session would. Construct it
// before the client starts; stop the client before destroying it.
#include <cstdint>
#include <mutex>
#include <vector>

#include "sdk/devproto/Packet.h"
#include "sim/devsim/DeviceProfile.h"
#include "sim/devsim/LiveStreams.h"
#include "sim/devsim/PtzState.h"
#include "sim/devsim/RegistrationClient.h"
#include "sim/devsim/TalkAudio.h"

namespace tavix::devsim {

class RegistrationMedia {
 public:
  // Installs the request handler; requests it does not serve go to `others` (default:
  // "not supported").
  RegistrationMedia(const DeviceProfile& device, RegistrationClient& client,
                    RegistrationClient::RequestHandler others = {});
  ~RegistrationMedia();
  RegistrationMedia(const RegistrationMedia&) = delete;
  RegistrationMedia& operator=(const RegistrationMedia&) = delete;

  LiveStreams& live() { return live_; }
  PtzState& ptz() { return ptz_; }
  TalkAudio& talk() { return talk_; }

 private:
  std::vector<devproto::Packet> Handle(const devproto::Packet& request);
  uint32_t CurrentSession();  // attaches the media links of a new login

  RegistrationClient& client_;
  const int channels_;
  RegistrationClient::RequestHandler others_;
  PtzState ptz_;
  TalkAudio talk_;
  LiveStreams live_;
  std::mutex mutex_;
  uint32_t session_ = 0;  // guarded by mutex_
};

}  // namespace tavix::devsim
