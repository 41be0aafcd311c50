#pragma once
// Command codes, result codes and limits of the device protocol (docs/device-protocol.md).
#include <cstddef>
#include <cstdint>

namespace tavix::devproto {

inline constexpr size_t kHeaderSize = 32;
// A TCP packet never exceeds the proxy's packet buffer, header included.
inline constexpr size_t kMaxPacketSize = 51200;
inline constexpr size_t kMaxBodySize = kMaxPacketSize - kHeaderSize;
inline constexpr size_t kMaxDatagramSize = 102400;
inline constexpr size_t kMaxConfigFragment = 32768;
static_assert(kMaxConfigFragment <= kMaxBodySize, "a configuration fragment fits one packet");
inline constexpr size_t kMaxRegistrationPacket = 1023;
inline constexpr size_t kMaxDeviceIdBytes = 127;
inline constexpr size_t kMaxCredentialBytes = 31;
inline constexpr size_t kMaxLongLoginBody = 63;
inline constexpr size_t kShortCredentialBytes = 8;
inline constexpr size_t kMaxNameBytes = 31;
inline constexpr size_t kMaxRecordsPerReply = 2000;
inline constexpr size_t kMaxDeviceLogPackets = 21;
inline constexpr size_t kMaxCardTextBytes = 255;
inline constexpr size_t kMaxSearchTextBytes = 7999;
inline constexpr size_t kMaxDeviceTagBytes = 255;
inline constexpr uint8_t kVersion = 1;
inline constexpr uint8_t kRequestMarker = 0x50;
inline constexpr uint8_t kAlarmAnswerMarker = 0x58;

namespace cmd {
inline constexpr uint8_t kLogin = 0xA0;
inline constexpr uint8_t kLoginReply = 0xB0;
inline constexpr uint8_t kHeartbeat = 0xA1;
inline constexpr uint8_t kHeartbeatReply = 0xB1;
inline constexpr uint8_t kMediaBind = 0xF1;
inline constexpr uint8_t kRegistration = 0xB4;  // with byte 8 = 7
inline constexpr uint8_t kDeviceLogQuery = 0xA2;
inline constexpr uint8_t kDeviceLogReply = 0xB2;
inline constexpr uint8_t kGetConfig = 0xA3;  // also the LAN search query
inline constexpr uint8_t kGetConfigReply = 0xB3;  // also the LAN search reply
inline constexpr uint8_t kSetConfig = 0xC1;  // request and reply; also the LAN address change
inline constexpr uint8_t kSummaryQuery = 0xA4;
inline constexpr uint8_t kSummaryReply = 0xB4;  // with byte 8 = 1
inline constexpr uint8_t kRecordQuery = 0xA5;
inline constexpr uint8_t kRecordReply = 0xB6;
inline constexpr uint8_t kStateQuery = 0xA6;
inline constexpr uint8_t kStateReply = 0xB5;
inline constexpr uint8_t kNamesQuery = 0xA8;
inline constexpr uint8_t kNamesReply = 0xB8;
inline constexpr uint8_t kSetChannelNames = 0xC6;
inline constexpr uint8_t kControl = 0xC7;
inline constexpr uint8_t kControlReply = 0xBA;
inline constexpr uint8_t kTalk = 0xCD;
inline constexpr uint8_t kTalkReply = 0xE4;
inline constexpr uint8_t kTalkAudio = 0xCE;
inline constexpr uint8_t kLiveStart = 0x11;
inline constexpr uint8_t kLiveData = 0xBC;
inline constexpr uint8_t kPtz = 0x12;
inline constexpr uint8_t kSubscribe = 0x68;
inline constexpr uint8_t kNotification = 0x69;
inline constexpr uint8_t kAlarmSubscribe = 0x1D;
inline constexpr uint8_t kAlarmAnswer = 0xC0;
inline constexpr uint8_t kPlayByTime = 0xC2;
inline constexpr uint8_t kPlayByFile = 0xCB;
inline constexpr uint8_t kPlayStop = 0xC9;
inline constexpr uint8_t kPlaySeek = 0xCA;
inline constexpr uint8_t kPlayPace = 0xCC;
inline constexpr uint8_t kPlayData = 0xBB;
inline constexpr uint8_t kDdnsQuery = 0xE8;
inline constexpr uint8_t kGpsReport = 0xE9;  // ours: a device's GPS status, unasked (136-byte body)
inline constexpr uint8_t kDecoder = 0xD4;  // network decoder operations: request and reply  // DDNS server: request and reply
}  // namespace cmd

// Byte 2 of every TCP reply.
enum class ResultCode : uint8_t {
  Ok = 0,
  Failed = 1,
  NotSupported = 2,
  InvalidParameter = 3,
  NotLoggedIn = 4,
  NoSuchChannel = 5,
  Busy = 6,
  NoData = 7,
  TooLarge = 8,
  AccessDenied = 9,
};

// The reply code a request is answered with; 0 for requests that get no reply.
uint8_t ReplyCodeFor(uint8_t request);

}  // namespace tavix::devproto
