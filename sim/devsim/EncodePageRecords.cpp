#include "sim/devsim/EncodePageRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"
#include "sim/devsim/DeviceFunctionPageRecords.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

void Put32(std::vector<uint8_t>& r, size_t at, uint32_t v) { std::memcpy(&r[at], &v, 4); }
void Put16(std::vector<uint8_t>& r, size_t at, uint16_t v) { std::memcpy(&r[at], &v, 2); }

constexpr uint32_t kMainResolutions = 0x1F;  // D1, HD1, BCIF, CIF, QCIF
constexpr uint32_t kExtraResolutions = 0x18;  // CIF, QCIF
constexpr uint8_t kH264 = 7;

// The login road's stream capabilities (block 17) with the encode limits filled in; the
// stream word at 12 stays as the login road has it.
std::vector<uint8_t> Capabilities(std::vector<uint8_t> caps) {
  caps.resize(280, 0);
  uint32_t resolutions = 0;
  std::memcpy(&resolutions, &caps[4], 4);
  if (resolutions != 0) return caps;  // filled before
  Put32(caps, 0, 3);                  // PAL and NTSC
  Put32(caps, 4, kMainResolutions);
  Put32(caps, 8, 1u << kH264);
  for (size_t code = 0; code < 17; ++code) Put32(caps, 16 + 4 * code, kExtraResolutions);
  Put32(caps, 144, 1);                // an odd budget: none
  Put16(caps, 148, 1);
  return caps;
}

// One stream of the legacy entry (the page's 24-byte stream format).
void PutStream(std::vector<uint8_t>& r, size_t at, uint8_t resolution, uint8_t quality, uint16_t bitRate) {
  r[at] = 1;           // video on
  r[at + 1] = 0;       // CBR
  r[at + 2] = 25;      // frames per second
  r[at + 3] = kH264;
  r[at + 4] = resolution;
  r[at + 5] = quality;
  Put16(r, at + 6, bitRate);
  r[at + 20] = 50;     // I-frame interval
}

std::vector<uint8_t> LegacyEncode(int channels) {
  std::vector<uint8_t> r(kLegacyEncodeEntry * static_cast<size_t>(channels), 0);
  for (int c = 0; c < channels; ++c) {
    const size_t e = kLegacyEncodeEntry * static_cast<size_t>(c);
    char name[32];
    std::snprintf(name, sizeof name, "Camera %d", c + 1);
    std::memcpy(&r[e + 4], name, std::strlen(name));
    for (size_t s = 0; s < 3; ++s) PutStream(r, e + 36 + 24 * s, 0, 6, kMainBitRate);
    PutStream(r, e + 108, 3, 4, kExtraBitRate);
    for (size_t s = 1; s < 3; ++s) r[e + 108 + 24 * s + 3] = kH264;  // unused extra streams
    for (size_t p = 0; p < 2; ++p) {
      const size_t at = e + 180 + 36 * p + 28;
      r[at] = 50, r[at + 1] = 50, r[at + 2] = 50, r[at + 3] = 50;  // brightness .. hue
    }
    Put32(r, e + 260, 256), Put32(r, e + 264, 256);  // time title at the top left
    r[e + 276] = 1;
    Put32(r, e + 288, 6144), Put32(r, e + 292, 7680);  // channel title at the bottom right
    r[e + 304] = 1;
    r[e + 337] = 3;  // covering offered for the preview and the monitor
  }
  return r;
}

std::vector<uint8_t> LegacyCovers(int channels) {
  std::vector<uint8_t> r(kLegacyCoverEntry * static_cast<size_t>(channels), 0);
  for (int c = 0; c < channels; ++c) r[kLegacyCoverEntry * static_cast<size_t>(c) + 36] = 4;
  return r;
}

// Block 14: which picture settings each channel has (136 bytes a channel): brightness,
// contrast, hue, gain and saturation all offered; and the camera settings offered.
std::vector<uint8_t> ColourCapabilities(int channels) {
  std::vector<uint8_t> r(kColourCapabilityEntry * static_cast<size_t>(channels), 0);
  for (int c = 0; c < channels; ++c) {
    std::fill_n(r.begin() + static_cast<long>(kColourCapabilityEntry) * c, 5, uint8_t{1});
    PutCameraCapability(&r[kColourCapabilityEntry * static_cast<size_t>(c)]);
  }
  return r;
}

std::vector<uint8_t> EncodeJsonText(const char* name, const void* record, uint32_t size) {
  std::string text(WEBJSON_MAX_TEXT, '\0');
  if (!WEB_CLIENT_PacketData(name, record, size, text.data(), WEBJSON_MAX_TEXT)) return {};
  text.resize(std::strlen(text.c_str()));
  return std::vector<uint8_t>(text.begin(), text.end());
}

void PutFormat(webjson::records::VideoFormat& f, uint32_t width, uint32_t height, uint32_t quality, uint32_t bitRate) {
  f.videoEnable = 1;
  f.compression = kH264;
  f.width = width;
  f.height = height;
  f.bitRate = bitRate;
  f.frameRate = 25;
  f.iFrameInterval = 50;
  f.quality = quality;
}

void PutPerChannel(ConfigStore& store, int channels) {
  namespace r = webjson::records;
  const uint16_t encode = static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf("Encode"));
  const uint16_t mark = static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf("WaterMark"));
  for (int c = 0; c < channels; ++c) {
    r::EncodeRecord e{};
    e.channel = static_cast<uint32_t>(c + 1);
    std::snprintf(e.channelName, sizeof e.channelName, "Camera %d", c + 1);
    for (auto& f : e.mainFormat) PutFormat(f, 704, 576, 6, kMainBitRate);
    PutFormat(e.extraFormat[0], 352, 288, 4, kExtraBitRate);
    e.blendCapability = 3;
    e.coverCount = 4;
    for (auto& area : e.cover) area.rect[0] = area.rect[1] = 1024, area.rect[2] = area.rect[3] = 2048;
    e.timeTitle.show = e.channelTitle.show = 1;
    for (int k = 0; k < 4; ++k) e.picture[k] = 50;
    PutIfMissing(store, encode, EncodeJsonText("Encode", &e, sizeof e), c);
    r::WaterMarkRecord w{};
    w.channel = static_cast<uint32_t>(c + 1);
    w.markType = 1;
    PutIfMissing(store, mark, EncodeJsonText("WaterMark", &w, sizeof w), c);
  }
}

}  // namespace

void PutEncodePageRecords(ConfigStore& store, const DeviceProfile& profile) {
  const int channels = profile.channels;
  const uint16_t capsBlock = BlockCommand(kEncodeCapabilityBlock);
  store.Put(capsBlock, devproto::kDeviceWide,
            Capabilities(store.Get(capsBlock, devproto::kDeviceWide).value_or(std::vector<uint8_t>{})));
  PutIfMissing(store, BlockCommand(kColourCapabilityBlock), ColourCapabilities(channels), devproto::kDeviceWide);
  // The whole-device records of these numbers sit under the channel field of all channels
  // (channel 0 is the login road's block).
  PutIfMissing(store, kLegacyEncode, LegacyEncode(channels), devproto::kAllChannels);
  PutIfMissing(store, kLegacyCovers, LegacyCovers(channels), devproto::kAllChannels);
  const auto entry = profile.functionEntries.find(30);
  if (channels > 16 && entry != profile.functionEntries.end() && entry->second == 1) PutPerChannel(store, channels);
}

}  // namespace tavix::devsim
