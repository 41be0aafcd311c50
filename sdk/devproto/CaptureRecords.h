#pragma once
// Layouts of the card capture records: the card protocols a device offers (configuration
// 67, read only), the card overlay settings (68), the sniffer groups of the first form
// (26, four groups in one record) and of the second form (48, one record a group, the
// group as the channel). Shared by the extended pages and the simulator. Packed,
// little-endian; texts are NUL-terminated in fixed fields.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::capture {

inline constexpr uint16_t kSnifferConfig = 26;
inline constexpr uint16_t kSnifferExConfig = 48;
inline constexpr uint16_t kCardProtocolConfig = 67;
inline constexpr uint16_t kCardOverlayConfig = 68;

inline constexpr int kCardProtocols = 32;
inline constexpr size_t kCardProtocolText = 33;
inline constexpr int kSnifferGroups = 4;
inline constexpr int kSnifferFrames = 6;
inline constexpr int kSnifferFields = 4;
inline constexpr int kSnifferExFields = 8;

// Card protocol mode bits: the capture modes the device offers.
inline constexpr uint8_t kNetCaptureBit = 0x01;
inline constexpr uint8_t kSerialCaptureBit = 0x02;
// Overlay mode bits.
inline constexpr uint8_t kOverlayPreview = 0x01;
inline constexpr uint8_t kOverlayEncode = 0x02;

#pragma pack(push, 1)

struct CardProtocolRecord {  // configuration 67
  uint8_t modeBits;
  uint8_t reserved1[3];
  char protocols[kCardProtocols][kCardProtocolText];  // the list ends at the first empty name
  uint8_t reserved1060[256];
};
static_assert(sizeof(CardProtocolRecord) == 1316);
static_assert(offsetof(CardProtocolRecord, protocols) == 4);
static_assert(offsetof(CardProtocolRecord, reserved1060) == 1060);

struct CardOverlayRecord {  // configuration 68
  int32_t mode;  // 2 the first item of the mode list, 1 the second
  char protocol[kCardProtocolText];
  uint8_t reserved37[3];
  uint32_t channelMask;  // bit i: channel i + 1
  uint8_t overlayMode;   // kOverlayPreview, kOverlayEncode
  uint8_t position;      // 1 left top, 2 left bottom, 3 right top, 4 right bottom
  uint8_t reserved46[258];
};
static_assert(sizeof(CardOverlayRecord) == 304);
static_assert(offsetof(CardOverlayRecord, protocol) == 4);
static_assert(offsetof(CardOverlayRecord, channelMask) == 40);
static_assert(offsetof(CardOverlayRecord, overlayMode) == 44);
static_assert(offsetof(CardOverlayRecord, position) == 45);

struct SnifferField {  // one titled field of a frame
  int32_t offset;  // 0..1460
  int32_t reserved4;
  int32_t length;  // 0..20 (the first field 0..28 with the key column)
  int32_t reserved12;
  char title[12];
  char key[12];  // the first form only
};
static_assert(sizeof(SnifferField) == 40);
static_assert(offsetof(SnifferField, length) == 8);
static_assert(offsetof(SnifferField, title) == 16);
static_assert(offsetof(SnifferField, key) == 28);

template <int Fields>
struct SnifferFrameOf {  // one frame: where its identifier lies, its key, its fields
  int32_t offset;  // 0..1460
  int32_t length;  // 0..16
  char key[16];
  SnifferField fields[Fields];
};
using SnifferFrame = SnifferFrameOf<kSnifferFields>;
using SnifferExFrame = SnifferFrameOf<kSnifferExFields>;
static_assert(sizeof(SnifferFrame) == 184);
static_assert(sizeof(SnifferExFrame) == 344);
static_assert(offsetof(SnifferFrame, key) == 8);
static_assert(offsetof(SnifferFrame, fields) == 24);

struct SnifferGroup {  // first form
  char sourceIp[16];
  int32_t sourcePort;
  char destIp[16];
  int32_t destPort;
  uint8_t reserved40[28];
  SnifferFrame frames[kSnifferFrames];
  int32_t position;      // 0 top, 1 bottom
  uint32_t channelMask;  // bit i: channel i + 1 (32 channels)
};
static_assert(sizeof(SnifferGroup) == 1180);
static_assert(offsetof(SnifferGroup, sourcePort) == 16);
static_assert(offsetof(SnifferGroup, destIp) == 20);
static_assert(offsetof(SnifferGroup, destPort) == 36);
static_assert(offsetof(SnifferGroup, frames) == 68);
static_assert(offsetof(SnifferGroup, position) == 1172);
static_assert(offsetof(SnifferGroup, channelMask) == 1176);

struct SnifferRecord {  // configuration 26; group 0's addresses are also the IP Set dialog's
  uint8_t reserved0[4];
  SnifferGroup groups[kSnifferGroups];
  uint8_t reserved4724[256];
};
static_assert(sizeof(SnifferRecord) == 4980);
static_assert(offsetof(SnifferRecord, groups) == 4);
static_assert(offsetof(SnifferRecord, reserved4724) == 4724);

struct SnifferExGroupRecord {  // configuration 48, one group
  char sourceIp[16];
  int32_t sourcePort;
  char destIp[16];
  int32_t destPort;
  SnifferExFrame frames[kSnifferFrames];
  int32_t position;
  uint32_t channelMask;  // bit i: channel i + 1 (16 channels)
  int32_t dateScope;
  int32_t protocolEnable;
  char protocol[20];
  int32_t snifferMode;  // 0 network, 1 serial line
  uint8_t reserved2144[256];
};
static_assert(sizeof(SnifferExGroupRecord) == 2400);
static_assert(offsetof(SnifferExGroupRecord, frames) == 40);
static_assert(offsetof(SnifferExGroupRecord, position) == 2104);
static_assert(offsetof(SnifferExGroupRecord, channelMask) == 2108);
static_assert(offsetof(SnifferExGroupRecord, dateScope) == 2112);
static_assert(offsetof(SnifferExGroupRecord, protocolEnable) == 2116);
static_assert(offsetof(SnifferExGroupRecord, protocol) == 2120);
static_assert(offsetof(SnifferExGroupRecord, snifferMode) == 2140);

#pragma pack(pop)

}  // namespace tavix::devproto::capture
