/*
 * Turns session messages into packets and back: login, heartbeat, media bind, registration and
 * device summary. The encoders start from a packet built for one command code, fill fixed header
 * offsets and, where the message needs it, attach a body. The decoders check the command before
 * they read fields, and report a bad packet as an error code with a text rather than a partly
 * filled struct. Nothing is kept between calls; the login id that a login reply hands out is
 * carried again by a media bind. Registrations and summary replies are told apart by the mark in
 * byte 8.
 */
#include "sdk/devproto/SessionPackets.h"

#include <cstring>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/WireText.h"

namespace tavix::devproto {

// The loop runs over the longer text and reads missing bytes as 0. The length difference therefore
// has to be noted up front: "ab" against "ab" plus a NUL gives three equal byte pairs, and only
// the initial 1 in diff makes them unequal.
bool ConstantTimeEqual(const std::string& a, const std::string& b) {
  const size_t n = a.size() > b.size() ? a.size() : b.size();
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    // Differences are collected with OR instead of returning at the first one, so the time does
    // not show where the texts part.
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

bool CredentialsMatch(const std::string& user, const std::string& password, const std::string& expectedUser,
                      const std::string& expectedPassword) {
  // Both comparisons always run, so the time does not tell which one failed.
  const bool userOk = ConstantTimeEqual(user, expectedUser);
  const bool passwordOk = ConstantTimeEqual(password, expectedPassword);
  return userOk && passwordOk;
}

// The serial takes bytes 8 to 23 and the protocol version bytes 24 to 27, so changing either size
// means moving the offsets used below.
static_assert(kDeviceSummarySize == 32 && kDeviceSerialBytes + 16 == kDeviceSummarySize, "device summary layout");

namespace {

Result<Packet> CheckCommand(const Packet& packet, uint8_t command, const char* name) {
  if (packet.command() != command) return {DecodeError::WrongCommand, std::string("not a ") + name};
  return packet;
}

}  // namespace

// The caller must supply 32 writable bytes. Clearing them first leaves byte 7 and bytes 28 to 31,
// which no field uses, at zero.
void EncodeDeviceSummary(const DeviceSummary& s, uint8_t* out) {
  std::memset(out, 0, kDeviceSummarySize);
  out[0] = s.alarmInputs;
  out[1] = s.alarmOutputs;
  out[2] = s.channels;
  out[3] = s.channelsCopy;
  out[4] = s.deviceType;
  out[5] = s.disks;
  out[6] = s.talkChannels;
  WriteFixedText(out + 8, kDeviceSerialBytes, s.serial);
  WriteU32(out + 24, s.protocolVersion);
}

// Reads up to offset 27 with no length check of its own; both decoders that call it first require
// a body of exactly 32 bytes.
DeviceSummary DecodeDeviceSummary(const uint8_t* in) {
  DeviceSummary s;
  s.alarmInputs = in[0];
  s.alarmOutputs = in[1];
  s.channels = in[2];
  s.channelsCopy = in[3];
  s.deviceType = in[4];
  s.disks = in[5];
  s.talkChannels = in[6];
  s.serial = ReadFixedText(in + 8, kDeviceSerialBytes);
  s.protocolVersion = ReadU32(in + 24);
  return s;
}

// One text over the limit is enough to move both into the body, since a login uses either the two
// header slots or the body, not a mix.
bool IsShortLoginForm(const std::string& user, const std::string& password) {
  return user.size() <= kShortCredentialBytes && password.size() <= kShortCredentialBytes;
}

Result<Packet> EncodeLoginRequest(const LoginRequest& r) {
  if (r.user.size() > kMaxCredentialBytes || r.password.size() > kMaxCredentialBytes) {
    return {DecodeError::Oversized, "user name or password longer than 31 bytes"};
  }
  if (r.user.find('\0') != std::string::npos || r.password.find('\0') != std::string::npos) {
    return {DecodeError::BadText, "user name or password contains a NUL byte"};
  }
  // The decoder splits at the first "&&", so only the user name is barred from holding it; a
  // password may. The check also applies to logins that would fit the header.
  if (r.user.find("&&") != std::string::npos) return {DecodeError::BadText, "user name contains \"&&\""};
  Packet p(cmd::kLogin);
  p.SetU8(3, kRequestMarker);
  p.SetU8(24, 4);
  p.SetU8(25, 1);
  p.SetU8(26, 0);
  p.SetU8(27, r.mode);
  p.SetU8(30, 0xA1);
  p.SetU8(31, 0xAA);
  if (IsShortLoginForm(r.user, r.password)) {
    // A text that fills its slot leaves no room for a NUL; the decoder copes because it bounds its
    // read by the slot size.
    std::memcpy(p.header().data() + 8, r.user.data(), r.user.size());
    std::memcpy(p.header().data() + 16, r.password.data(), r.password.size());
    return p;
  }
  const std::string text = r.user + "&&" + r.password;
  // Two texts that each pass the 31-byte limit can still fail here: 31 + 2 + 31 is 64, while 31 +
  // 2 + 30 is 63 and fits.
  if (text.size() > kMaxLongLoginBody) return {DecodeError::Oversized, "login text longer than 63 bytes"};
  p.SetBody(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return p;
}

Result<LoginRequest> DecodeLoginRequest(const Packet& p) {
  if (auto c = CheckCommand(p, cmd::kLogin, "login request"); !c) return {c.error(), c.what()};
  LoginRequest r;
  r.mode = p.U8(27);
  // An empty body is what marks the short form; the long form has at least the two separator
  // bytes.
  if (p.body().empty()) {
    r.user = ReadFixedText(p.header().data() + 8, kShortCredentialBytes);
    r.password = ReadFixedText(p.header().data() + 16, kShortCredentialBytes);
    return r;
  }
  if (p.body().size() > kMaxLongLoginBody) return {DecodeError::Oversized, "login text longer than 63 bytes"};
  const std::string text(p.body().begin(), p.body().end());
  // With "ann&&x&&y" the separator is found at 3, giving user "ann" and password "x&&y".
  const size_t sep = text.find("&&");
  if (sep == std::string::npos) return {DecodeError::BadField, "login text without \"&&\""};
  r.user = text.substr(0, sep);
  r.password = text.substr(sep + 2);
  if (r.user.size() > kMaxCredentialBytes || r.password.size() > kMaxCredentialBytes) {
    return {DecodeError::Oversized, "user name or password longer than 31 bytes"};
  }
  if (text.find('\0') != std::string::npos) return {DecodeError::BadText, "login text contains a NUL byte"};
  return r;
}

// Only a successful login carries a body. Other statuses also set the packet's result code, so a
// receiver that looks at the result alone still sees the failure.
Packet EncodeLoginReply(const LoginReply& r) {
  Packet p(cmd::kLoginReply);
  p.SetU8(8, static_cast<uint8_t>(r.status));
  if (r.status == LoginStatus::LoggedIn) {
    p.SetU8(10, r.channels);
    p.SetU32(16, r.loginId);
    std::vector<uint8_t> body(kDeviceSummarySize);
    EncodeDeviceSummary(r.summary, body.data());
    p.SetBody(std::move(body));
  } else {
    p.SetResult(r.status == LoginStatus::Refused ? ResultCode::AccessDenied : ResultCode::Failed);
    p.SetU8(9, r.reason);
  }
  return p;
}

Result<LoginReply> DecodeLoginReply(const Packet& p) {
  if (auto c = CheckCommand(p, cmd::kLoginReply, "login reply"); !c) return {c.error(), c.what()};
  LoginReply r;
  // Values without an enumerator, such as 2, are kept as they are and take the not-logged-in path
  // below, where the body is not examined.
  r.status = static_cast<LoginStatus>(p.U8(8));
  if (r.status != LoginStatus::LoggedIn) {
    r.reason = p.U8(9);
    return r;
  }
  // Status 0 with a failure result is a refusal all the same.
  if (p.result() != ResultCode::Ok) {
    r.status = LoginStatus::Refused;
    // Byte 9 is not read on this path; the reason comes from the result code alone.
    r.reason = static_cast<uint8_t>(p.result() == ResultCode::Busy ? LoginRefusal::DeviceBusy : LoginRefusal::Other);
    return r;
  }
  if (p.body().size() != kDeviceSummarySize) {
    return {DecodeError::LengthMismatch, "login reply body is not 32 bytes"};
  }
  r.channels = p.U8(10);
  r.loginId = p.U32(16);
  if (r.loginId == 0) return {DecodeError::BadField, "login reply with login id 0"};
  r.summary = DecodeDeviceSummary(p.body().data());
  return r;
}

Packet EncodeHeartbeat() {
  Packet p(cmd::kHeartbeat);
  p.SetU8(1, 0);
  return p;
}

Packet EncodeHeartbeatReply() {
  Packet p(cmd::kHeartbeatReply);
  p.SetU8(1, 0);
  return p;
}

Packet EncodeMediaBind(const MediaBind& b) {
  Packet p(cmd::kMediaBind);
  p.SetU8(1, 0);
  p.SetResult(b.result);
  p.SetU8(3, kRequestMarker);
  p.SetU32(8, b.loginId);
  p.SetU8(12, static_cast<uint8_t>(b.kind));
  p.SetU8(13, b.index);
  return p;
}

// Copies the raw bytes without decoding the request, so a kind or index that DecodeMediaBind would
// reject is echoed unchanged.
Packet EncodeMediaBindAnswer(const Packet& request, ResultCode result) {
  Packet p(cmd::kMediaBind);
  p.SetU8(1, 0);
  p.SetResult(result);
  p.SetU8(3, request.U8(3));
  p.SetU32(8, request.U32(8));
  p.SetU8(12, request.U8(12));
  p.SetU8(13, request.U8(13));
  return p;
}

Result<MediaBind> DecodeMediaBind(const Packet& p) {
  if (auto c = CheckCommand(p, cmd::kMediaBind, "media bind"); !c) return {c.error(), c.what()};
  if (!p.body().empty()) return {DecodeError::LengthMismatch, "media bind with a body"};
  MediaBind b;
  b.loginId = p.U32(8);
  const uint8_t kind = p.U8(12);
  if (kind != 1 && kind != 2) return {DecodeError::BadField, "media link kind " + std::to_string(kind)};
  b.kind = static_cast<MediaLinkKind>(kind);
  b.index = p.U8(13);
  if (b.index == 0) return {DecodeError::BadField, "media link index 0"};
  // A failure result does not fail the decoding; the caller has to look at this field to learn
  // whether the bind was accepted.
  b.result = p.result();
  return b;
}

// Looks at command, mark and total size only, so a packet accepted here can still fail in
// DecodeRegistration, for instance over an empty device id.
bool IsRegistration(const Packet& p) {
  return p.command() == cmd::kRegistration && p.U8(8) == kRegistrationMark && p.size() <= kMaxRegistrationPacket;
}

Result<Packet> EncodeRegistration(const Registration& r) {
  if (r.deviceId.empty() || r.deviceId.size() > kMaxDeviceIdBytes) {
    return {DecodeError::Oversized, "device id must have 1 to 127 bytes"};
  }
  if (r.deviceId.find('\0') != std::string::npos) return {DecodeError::BadText, "device id contains NUL"};
  if (r.linkIndex > kMaxRegistrationLinkIndex) return {DecodeError::BadField, "link index above 40"};
  Packet p(cmd::kRegistration);
  p.SetU8(8, kRegistrationMark);
  p.SetU8(28, r.linkIndex);
  p.SetBody(reinterpret_cast<const uint8_t*>(r.deviceId.data()), r.deviceId.size());
  return p;
}

Result<Registration> DecodeRegistration(const Packet& p) {
  if (p.command() != cmd::kRegistration || p.U8(8) != kRegistrationMark) {
    return {DecodeError::WrongCommand, "not a registration"};
  }
  if (p.size() > kMaxRegistrationPacket) return {DecodeError::Oversized, "registration of 1,024 bytes or more"};
  Registration r;
  // The id is cut at the first NUL before its length is checked, so padding does not count: a
  // 20-byte id in a 220-byte body is accepted.
  r.deviceId = ReadFixedText(p.body().data(), p.body().size());
  if (r.deviceId.empty() || r.deviceId.size() > kMaxDeviceIdBytes) {
    return {DecodeError::BadField, "device id must have 1 to 127 bytes"};
  }
  r.linkIndex = p.U8(28);
  if (r.linkIndex > kMaxRegistrationLinkIndex) return {DecodeError::BadField, "link index above 40"};
  return r;
}

Packet EncodeSummaryQuery() {
  Packet p(cmd::kSummaryQuery);
  p.SetU8(8, kSummaryMark);
  return p;
}

// The summary is attached whatever the result is, which keeps the size that DecodeSummaryReply
// demands. That decoder ignores the result code, so callers must read it from the packet.
Packet EncodeSummaryReply(const DeviceSummary& summary, ResultCode result) {
  Packet p(cmd::kSummaryReply);
  p.SetResult(result);
  p.SetU8(8, kSummaryMark);
  std::vector<uint8_t> body(kDeviceSummarySize);
  EncodeDeviceSummary(summary, body.data());
  p.SetBody(std::move(body));
  return p;
}

Result<DeviceSummary> DecodeSummaryReply(const Packet& p) {
  if (p.command() != cmd::kSummaryReply || p.U8(8) != kSummaryMark) {
    return {DecodeError::WrongCommand, "not a summary reply"};
  }
  // The test is on the 32-byte body; the 64 in the message includes the 32-byte header.
  if (p.body().size() != kDeviceSummarySize) return {DecodeError::LengthMismatch, "summary reply is not 64 bytes"};
  return DecodeDeviceSummary(p.body().data());
}

}  // namespace tavix::devproto
