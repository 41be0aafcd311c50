#include "sim/devsim/DeviceFunctionPageRecords.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/DeviceFunctionRecords.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace df = devproto::devfunc;

template <typename Record>
void Append(std::vector<uint8_t>& bytes, const Record& record) {
  const auto* at = reinterpret_cast<const uint8_t*>(&record);
  bytes.insert(bytes.end(), at, at + sizeof record);
}

// The text over the whole field: a text as long as the field has no terminator.
template <size_t N>
void WholeText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Channel c: exposure "ME_1/120", weak backlight, automatic colour, flip; channels 1 and 2
// have an auto lens (the second one on, exposure "ME_1/50"); signal format BT656.
// Bytes 0..3 and 13..131 hold 0xA5.
df::CameraRecord Camera(int c) {
  df::CameraRecord r{};
  std::memset(&r, kUnwritten, sizeof r);
  r.exposure = 2;
  r.backlight = 1;
  r.colorToBw = 1;
  r.mirror = 0;
  r.flip = 1;
  r.autoLensPresent = c < 2 ? 1 : 0;
  if (c < 2) r.autoLens = c == 1 ? 1 : 0;  // no page writes it without a lens
  if (c == 1) r.exposure = 1;
  r.whiteBalance = 1;
  r.signalFormat = 1;
  return r;
}

df::TalkEncodeRecord TalkEncode() {
  df::TalkEncodeRecord r{};
  std::memset(&r, kUnwritten, sizeof r);
  r.encoding = 2;  // G711a
  r.amrMode = 0;
  return r;
}

df::SipRecord Sip() {
  df::SipRecord r{};
  std::memset(r.reserved536, kUnwritten, sizeof r.reserved536);
  r.unregisterOnReboot = 1;
  WholeText(r.accountName, kSipAccountName);
  WholeText(r.sipServer, kSipServerAddress);
  WholeText(r.outboundProxy, "");
  r.sipUserId = 1001;
  r.authenticateId = 1001;
  WholeText(r.authenticatePassword, "sip1001");
  WholeText(r.stunServer, "");
  r.registerExpiration = 3600;
  r.localSipPort = 5060;
  r.localRtpPort = 10000;
  return r;
}

}  // namespace

void PutCameraCapability(uint8_t* entry) {
  df::CameraCapability r{};
  std::memcpy(&r, entry, sizeof r);
  r.backlightKind = 2;
  r.exposureKind = 4;
  r.colorToBw = 1;
  r.mirror = 1;
  r.flip = 1;
  r.whiteBalanceKind = 2;
  r.signalFormats = 0x03;
  std::memcpy(entry, &r, sizeof r);
}

std::vector<uint8_t> SipStateDefault() {
  df::SipStateRecord r{};
  std::memset(&r, kUnwritten, sizeof r);
  r.registered = 1;
  std::vector<uint8_t> bytes;
  Append(bytes, r);
  return bytes;
}

void PutDeviceFunctionPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  std::vector<uint8_t> cameras;
  for (int c = 0; c < std::min<int>(profile.channels, df::kCameraChannels); ++c) Append(cameras, Camera(c));
  if (!cameras.empty()) PutIfMissing(store, df::kCameraConfig, cameras);
  std::vector<uint8_t> talk;
  Append(talk, TalkEncode());
  PutIfMissing(store, df::kTalkEncodeConfig, talk);
  std::vector<uint8_t> sip;
  Append(sip, Sip());
  PutIfMissing(store, df::kSipConfig, sip);
}

}  // namespace tavix::devsim
