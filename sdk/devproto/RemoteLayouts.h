#pragma once
// Layouts of the remote-channel, decode-buffer, vehicle and channel-overlay records and the
// manufacturer support block, shared by the configuration pages and the simulator. Packed,
// little-endian; bytes not named are carried as they are.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::layout::remote {

inline constexpr uint16_t kRemoteConfig = 64;
inline constexpr uint16_t kDecodeBufferConfig = 73;
inline constexpr uint16_t kVehicleConfig = 66;
inline constexpr uint16_t kChannelOsdConfig = 35;
// The manufacturer support block (host command 140).
inline constexpr int32_t kManufacturerCommand = 140;
inline constexpr size_t kManufacturerSize = 128;
inline constexpr int kManufacturerCodes = 6;

inline constexpr int kMaxRemoteChannels = 32;
// Channels a page lists at most, less three for each high-definition one.
inline constexpr int kMaxListedChannels = 16;

#pragma pack(push, 1)

struct RemoteDeviceEntry {
  char ipText[16];
  uint16_t port;
  uint8_t enable;  // 0 off, 1 on
  uint8_t reserved19;
  char userName[16];
  char password[16];
  int32_t remoteChannel;  // counted from 0
  uint8_t reserved56[76];
  uint8_t modelClass;  // 0 standard, 1 high definition
  char address[64];
  uint8_t reserved197;
  uint8_t manufacturer;  // 0 "Private", 1 "AEBell", 2..5
  uint8_t deviceType;    // 0 IPC
  uint8_t reserved200[48];
};
static_assert(sizeof(RemoteDeviceEntry) == 248);
static_assert(offsetof(RemoteDeviceEntry, port) == 16);
static_assert(offsetof(RemoteDeviceEntry, enable) == 18);
static_assert(offsetof(RemoteDeviceEntry, userName) == 20);
static_assert(offsetof(RemoteDeviceEntry, password) == 36);
static_assert(offsetof(RemoteDeviceEntry, remoteChannel) == 52);
static_assert(offsetof(RemoteDeviceEntry, modelClass) == 132);
static_assert(offsetof(RemoteDeviceEntry, address) == 133);
static_assert(offsetof(RemoteDeviceEntry, manufacturer) == 198);
static_assert(offsetof(RemoteDeviceEntry, deviceType) == 199);

struct RemoteDeviceRecord {  // configuration 64
  int32_t count;
  RemoteDeviceEntry entries[kMaxRemoteChannels];
  uint8_t modelChoiceCount;  // leading entries whose model class may be chosen
  uint8_t reserved7941[2];
  uint8_t remotePtz;  // non-zero: the device drives the remote channels' PTZ
  uint8_t reserved7944[12];
};
static_assert(sizeof(RemoteDeviceRecord) == 7956);
static_assert(offsetof(RemoteDeviceRecord, entries) == 4);
static_assert(offsetof(RemoteDeviceRecord, modelChoiceCount) == 7940);
static_assert(offsetof(RemoteDeviceRecord, remotePtz) == 7943);

struct DecodeBufferEntry {
  int32_t minimumMs;
  int32_t maximumMs;
  int32_t bufferMs;
  uint8_t reserved12[128];
};
static_assert(sizeof(DecodeBufferEntry) == 140);

struct DecodeBufferRecord {  // configuration 73
  DecodeBufferEntry entries[kMaxRemoteChannels];
};
static_assert(sizeof(DecodeBufferRecord) == 4480);

struct VehicleRecord {  // configuration 66
  int32_t bootEnable;
  int32_t bootSeconds;  // after midnight
  int32_t shutdownEnable;
  int32_t shutdownSeconds;
  int32_t shutdownDelaySeconds;
  uint8_t noDiskReboot;  // 1 off, 2 on
  uint8_t reserved21;
  uint8_t overSpeedEnable;
  uint8_t lowSpeedEnable;
  int32_t overSpeedKmh;
  int32_t lowSpeedKmh;
  int32_t overSpeedDelay;
  int32_t lowSpeedDelay;
  uint32_t alarmBits;  // bit 1 front door .. bit 5 brake
  uint8_t reserved44[488];
};
static_assert(sizeof(VehicleRecord) == 532);
static_assert(offsetof(VehicleRecord, noDiskReboot) == 20);
static_assert(offsetof(VehicleRecord, overSpeedEnable) == 22);
static_assert(offsetof(VehicleRecord, overSpeedKmh) == 24);
static_assert(offsetof(VehicleRecord, lowSpeedDelay) == 36);
static_assert(offsetof(VehicleRecord, alarmBits) == 40);

struct OverlayItem {
  uint8_t position[24];  // place, colour and transparency (the position dialog's part)
  int32_t onPreview;
  int32_t inStream;
  uint8_t reserved32[4];
  char text[64];
};
static_assert(sizeof(OverlayItem) == 100);
static_assert(offsetof(OverlayItem, onPreview) == 24);
static_assert(offsetof(OverlayItem, inStream) == 28);
static_assert(offsetof(OverlayItem, text) == 36);

struct ChannelOsdRecord {  // configuration 35, one a channel
  uint8_t reserved0[4];
  OverlayItem board;
  OverlayItem gps;
  uint8_t reserved204[616];
};
static_assert(sizeof(ChannelOsdRecord) == 820);
static_assert(offsetof(ChannelOsdRecord, board) == 4);
static_assert(offsetof(ChannelOsdRecord, gps) == 104);

#pragma pack(pop)

}  // namespace tavix::devproto::layout::remote
