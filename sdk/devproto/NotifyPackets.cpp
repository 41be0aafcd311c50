/*
 * Turns notifications and old-style alarm messages into packets and back, and turns per-entry
 * states into notification bodies and device messages. Encoders place flags and kinds at fixed
 * header offsets and leave the length field to SetBody; decoders test the command byte before
 * reading anything else. Old-style reports pass through one shared check in both directions, so a
 * report that cannot be decoded is not encoded either.
 */
#include "sdk/devproto/NotifyPackets.h"

#include "sdk/devproto/ByteOrder.h"

namespace tavix::devproto {

namespace {

bool IsMaskKind(uint8_t k) { return k >= kind::kMotion && k <= kind::kSoundDetect; }

bool HasDeviceMessage(uint8_t k) {
  return (k >= kind::kExternalAlarm && k <= kind::kDiskError) || k == kind::kEncoderAlarm ||
         k == kind::kDecodeAbility;
}

Result<AlarmReport> CheckReport(AlarmReport r) {
  if (r.command < oldmsg::kAlarmState || r.command > oldmsg::kSoundDetect) {
    return {DecodeError::BadField, "unknown old-style alarm message"};
  }
  // Zero here means the size is not fixed: 0x1101 and 0x1104 skip the exact test and are bound
  // only by kMaxBodySize.
  size_t expected = 0;
  if (r.command == oldmsg::kAlarmState) expected = kOldAlarmStateSize;
  if (r.command == oldmsg::kDiskFull || r.command == oldmsg::kDiskError) expected = 4;
  if (expected != 0 && r.buffer.size() != expected) {
    return {DecodeError::LengthMismatch, "old-style alarm message of the wrong size"};
  }
  if (r.buffer.size() > kMaxBodySize) return {DecodeError::Oversized, "alarm report too large"};
  return r;
}

}  // namespace

Packet EncodeSubscribe(const Subscription& s) {
  Packet p(cmd::kSubscribe);
  p.SetU8(8, s.stop ? kUnsubscribe : 1);
  p.SetU8(12, s.kind);
  return p;
}

Result<Subscription> DecodeSubscribe(const Packet& p) {
  if (p.command() != cmd::kSubscribe) return {DecodeError::WrongCommand, "not a subscription"};
  // Only the value 3 in byte 8 stops a subscription; every other value, 0 included, reads as a
  // start.
  return Subscription{p.U8(12), p.U8(8) == kUnsubscribe};
}

Result<Packet> EncodeNotification(const Notification& n) {
  if (n.body.size() > kMaxBodySize) return {DecodeError::Oversized, "notification too large"};
  if (n.body.empty()) return {DecodeError::Truncated, "notification without a body"};
  Packet p(cmd::kNotification);
  p.SetU8(12, n.kind);
  p.SetBody(n.body);
  return p;
}

Result<Notification> DecodeNotification(const Packet& p) {
  if (p.command() != cmd::kNotification) return {DecodeError::WrongCommand, "not a notification"};
  if (p.body().empty()) return {DecodeError::Truncated, "notification without a body"};
  return Notification{p.U8(12), p.body()};
}

std::vector<uint8_t> NotificationBodyFromStates(uint8_t k, const std::vector<uint8_t>& states) {
  if (!IsMaskKind(k) || states.size() > 32) return states;
  uint32_t mask = 0;
  for (size_t i = 0; i < states.size(); ++i) {
    // Only a state of exactly 1 sets its bit, so a 2 travels as 0. States 1, 0, 1 give the mask 5.
    if (states[i] == 1) mask |= 1u << i;
  }
  std::vector<uint8_t> body(4);
  WriteU32(body.data(), mask);
  return body;
}

DeviceMessage MessageFromNotification(const Notification& n, size_t entries) {
  if (!HasDeviceMessage(n.kind)) return {};
  DeviceMessage m;
  // Kind 15, for example, gives 0x210F, which is 8463.
  m.command = 0x2100u + n.kind;
  if (IsMaskKind(n.kind) && n.body.size() == 4) {
    const uint32_t mask = ReadU32(n.body.data());
    // The mask does not say how many entries it covers, so the caller does. Mask 5 with 3 entries
    // expands to 1, 0, 1; the cap of 32 also keeps the shift below the width of the mask.
    const size_t count = entries < 32 ? entries : 32;
    m.buffer.resize(count);
    for (size_t i = 0; i < count; ++i) m.buffer[i] = (mask >> i) & 1u;
  } else {
    m.buffer = n.body;
  }
  return m;
}

Packet EncodeAlarmSubscribe(bool stop) {
  Packet p(cmd::kAlarmSubscribe);
  p.SetU8(8, stop ? kUnsubscribe : 1);
  return p;
}

Result<AlarmSubscription> DecodeAlarmSubscribe(const Packet& p) {
  if (p.command() != cmd::kAlarmSubscribe) return {DecodeError::WrongCommand, "not an alarm subscription"};
  return AlarmSubscription{p.U8(8) == kUnsubscribe};
}

Packet EncodeAlarmAnswer() {
  Packet p(cmd::kAlarmAnswer);
  // Clears the version byte that the Packet constructor has just filled in.
  p.SetU8(1, 0);
  p.SetU8(3, kAlarmAnswerMarker);
  p.SetU8(8, kAlarmAnswerMark);
  return p;
}

// Answers and reports share one command code, so byte 8 tells them apart: 1 for an answer, 2 for a
// report. An answer must also have no body.
bool IsAlarmAnswer(const Packet& p) {
  return p.command() == cmd::kAlarmAnswer && p.U8(8) == kAlarmAnswerMark && p.body().empty();
}

Result<Packet> EncodeAlarmReport(const AlarmReport& r) {
  auto checked = CheckReport(r);
  if (!checked) return {checked.error(), checked.what()};
  Packet p(cmd::kAlarmAnswer);
  p.SetU8(8, kAlarmReportMark);
  p.SetU32(12, r.command);
  p.SetBody(r.buffer);
  return p;
}

Result<AlarmReport> DecodeAlarmReport(const Packet& p) {
  if (p.command() != cmd::kAlarmAnswer || p.U8(8) != kAlarmReportMark) {
    return {DecodeError::WrongCommand, "not an alarm report"};
  }
  return CheckReport(AlarmReport{p.U32(12), p.body()});
}

}  // namespace tavix::devproto
