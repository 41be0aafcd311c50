#pragma once
// The two key:value text blocks of the registration pages and the working records their
// pages edit (packed, so the page fields bind them by offset).
//
// Channel addresses (type 33): "Enable:%d", sixteen "ChannelIP:a&&b&&c&&d", "SnapPort:%d"
// and an empty line, each line ending in CR LF, in 4096 zero-filled bytes. The keys are
// searched in that order, each search from where the previous value began; a value runs
// to the next CR LF and must be shorter than 64 bytes (Enable) or 128 (the others); a key
// not found, or a value too long, leaves that key and all after it cleared.
//
// Channel identities (type 31): one "key:value" line per value in a fixed order, each
// ending in CR LF, in 4096 zero-filled bytes. Reading cuts the text into lines; it ends
// at the first empty line or the last CR LF. A line without ':' fails the read; so does a
// text without any CR LF (it holds no line at all). Unknown keys are skipped; the n-th
// "bReg", "szDeviceId" and "Deviceua" go to channel n (at most 16).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sdk/devproto/RegistrationLayouts.h"

namespace tavix::extrapages {

inline constexpr size_t kChannelIpSlot = 255;

#pragma pack(push, 1)

struct ChannelIpChannel {
  char raw[kChannelIpSlot];  // the value as read (sent again while the parts are as read)
  char parts[4][16];         // its first four "&&" parts
};

struct ChannelIpBlock {
  uint32_t enable;
  uint32_t snapPort;
  ChannelIpChannel channels[devproto::registration::kEntryChannels];
};
static_assert(sizeof(ChannelIpBlock) == 8 + 16 * (255 + 64));

struct ChannelUaChannel {
  int8_t reg;  // 1 registered
  char deviceId[24];
  char ua[16];
};

struct ChannelUaBlock {
  uint16_t enable;
  uint16_t videoProtocol;  // 0 UDP, 1 TCP
  uint16_t companyId;
  uint16_t port;
  uint16_t delay;
  uint32_t nmEnable;  // TR-069 management
  char mainId[24];
  char host[16];  // dotted text
  char tr69Url[256];
  char tr69User[256];
  char tr69Password[256];
  ChannelUaChannel channels[devproto::registration::kEntryChannels];
  uint32_t dlProtocol;  // 0 UDP, 1 TCP
  uint32_t maxBitRate;  // kbit/s, at most kMaxBitRate
  uint32_t qos;         // 0 NONE, 1 ARQ, 2 FEC, 3 HREQ
  uint32_t netInterface;  // 0 STATIC, 1 CDMA, 2 GSM, 3 MWAN
};

#pragma pack(pop)

inline constexpr uint32_t kMaxBitRate = 102400;

// Type 33.
void ReadChannelIpText(std::span<const uint8_t> text, ChannelIpBlock& block);
std::vector<uint8_t> WriteChannelIpText(const ChannelIpBlock& block);

// Type 31: false when the text does not read (the block then holds what was read so far).
bool ReadChannelUaText(std::span<const uint8_t> text, ChannelUaBlock& block);
std::vector<uint8_t> WriteChannelUaText(const ChannelUaBlock& block);

}  // namespace tavix::extrapages
