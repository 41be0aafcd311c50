#pragma once
// Notifications (0x68 subscribe / 0x69 notification) and old-style alarms (0x1D / 0xC0),
// and their translation into the device-message buffers a client hands to its callback.
#include <cstdint>
#include <vector>

#include "sdk/devproto/Packet.h"

namespace tavix::devproto {

inline constexpr uint8_t kUnsubscribe = 3;
inline constexpr uint8_t kAlarmAnswerMark = 1;
inline constexpr uint8_t kAlarmReportMark = 2;
inline constexpr size_t kOldAlarmStateSize = 56;

// Notification kinds; kind k is the device message 0x2100 + k.
namespace kind {
inline constexpr uint8_t kExternalAlarm = 1;
inline constexpr uint8_t kMotion = 2;
inline constexpr uint8_t kVideoLoss = 3;
inline constexpr uint8_t kVideoCover = 4;
inline constexpr uint8_t kSoundDetect = 5;
inline constexpr uint8_t kDiskFull = 6;
inline constexpr uint8_t kDiskError = 7;
inline constexpr uint8_t kEncoderAlarm = 10;
// A decoder's decoding ability (message 8463): one byte, 1 = used up, 0 = restored.
inline constexpr uint8_t kDecodeAbility = 15;
inline constexpr uint8_t kAlarmOutputs = 155;
inline constexpr uint8_t kTalkAudio = 156;
}  // namespace kind

// Old-style message commands carried by 0xC0 reports.
namespace oldmsg {
inline constexpr uint32_t kAlarmState = 0x1100;
inline constexpr uint32_t kVideoCover = 0x1101;
inline constexpr uint32_t kDiskFull = 0x1102;
inline constexpr uint32_t kDiskError = 0x1103;
inline constexpr uint32_t kSoundDetect = 0x1104;
}  // namespace oldmsg

struct Subscription {
  uint8_t kind = 0;
  bool stop = false;
  bool operator==(const Subscription&) const = default;
};
Packet EncodeSubscribe(const Subscription& subscription);
Result<Subscription> DecodeSubscribe(const Packet& packet);

struct Notification {
  uint8_t kind = 0;
  std::vector<uint8_t> body;
  bool operator==(const Notification&) const = default;
};
// Kinds 2..5 of at most 32 entries travel as a 32-bit mask (packet length 36).
Result<Packet> EncodeNotification(const Notification& notification);
Result<Notification> DecodeNotification(const Packet& packet);

// Per-entry states (one byte each) as the notification body of their kind: kinds 2..5 with
// at most 32 entries become the 32-bit mask, every other kind keeps one byte per entry.
std::vector<uint8_t> NotificationBodyFromStates(uint8_t kind, const std::vector<uint8_t>& states);
// The device-message command (0x2100 + kind) and its buffer (one byte per entry; a mask
// expands to `entries` bytes, at most 32). Kinds without a device message give command 0.
struct DeviceMessage {
  uint32_t command = 0;
  std::vector<uint8_t> buffer;
  bool operator==(const DeviceMessage&) const = default;
};
DeviceMessage MessageFromNotification(const Notification& notification, size_t entries);

struct AlarmSubscription {
  bool stop = false;
};
Packet EncodeAlarmSubscribe(bool stop);
Result<AlarmSubscription> DecodeAlarmSubscribe(const Packet& packet);
// The 32-byte answer: byte 3 = 0x58, byte 8 = 1.
Packet EncodeAlarmAnswer();
bool IsAlarmAnswer(const Packet& packet);

struct AlarmReport {
  uint32_t command = 0;  // 0x1100..0x1104
  std::vector<uint8_t> buffer;
  bool operator==(const AlarmReport&) const = default;
};
// Checks the fixed sizes of 0x1100 (56), 0x1102 and 0x1103 (4 bytes each).
Result<Packet> EncodeAlarmReport(const AlarmReport& report);
Result<AlarmReport> DecodeAlarmReport(const Packet& packet);

}  // namespace tavix::devproto
