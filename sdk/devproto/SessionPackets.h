#pragma once
// Session packets: login, heartbeat, media bind, registration and the device summary.
#include <cstdint>
#include <string>

#include "sdk/devproto/Packet.h"

namespace tavix::devproto {

inline constexpr size_t kDeviceSummarySize = 32;
inline constexpr size_t kDeviceSerialBytes = 16;

struct DeviceSummary {
  uint8_t alarmInputs = 0;
  uint8_t alarmOutputs = 0;
  uint8_t channels = 0;
  uint8_t channelsCopy = 0;  // second copy; the proxy writes the combined count into both
  uint8_t deviceType = 0;
  uint8_t disks = 0;
  uint8_t talkChannels = 0;
  std::string serial;  // at most 15 bytes
  uint32_t protocolVersion = 1;
  bool operator==(const DeviceSummary&) const = default;
};

// Writes the 32-byte summary; a serial too long is cut at a UTF-8 boundary.
void EncodeDeviceSummary(const DeviceSummary& summary, uint8_t* out);
DeviceSummary DecodeDeviceSummary(const uint8_t* in);

// --- 0xA0 login request ---
// Equal texts, compared in time that depends only on their lengths.
bool ConstantTimeEqual(const std::string& a, const std::string& b);
// A login's user name and password against the expected pair, both compared in constant time.
bool CredentialsMatch(const std::string& user, const std::string& password, const std::string& expectedUser,
                      const std::string& expectedPassword);

struct LoginRequest {
  std::string user;
  std::string password;
  uint8_t mode = 0;
  bool operator==(const LoginRequest&) const = default;
};

bool IsShortLoginForm(const std::string& user, const std::string& password);
// Refuses credentials above 31 bytes, a long-form body above 63 bytes, a user name with "&&"
// and texts with NUL bytes.
Result<Packet> EncodeLoginRequest(const LoginRequest& request);
Result<LoginRequest> DecodeLoginRequest(const Packet& packet);

// --- 0xB0 login reply ---
enum class LoginStatus : uint8_t { LoggedIn = 0, Refused = 1, NotPossible = 3 };
enum class LoginRefusal : uint8_t {
  UnknownUser = 0,
  WrongPassword = 1,
  Other = 2,
  TooManySessions = 3,
  UserLocked = 4,
  VersionRefused = 5,
  DeviceBusy = 6,
};

struct LoginReply {
  LoginStatus status = LoginStatus::LoggedIn;
  uint8_t reason = 0;
  uint8_t channels = 0;
  uint32_t loginId = 0;
  DeviceSummary summary;  // present only when status is LoggedIn
  bool operator==(const LoginReply&) const = default;
};

// 64 bytes when logged in, 32 bytes otherwise.
Packet EncodeLoginReply(const LoginReply& reply);
// A successful reply must be 64 bytes with a login id other than 0. A reply with status 0
// but a failure result (byte 2) decodes as refused: reason 6 (device busy) for result 6,
// else reason 2 (other).
Result<LoginReply> DecodeLoginReply(const Packet& packet);

// --- 0xA1 / 0xB1 ---
Packet EncodeHeartbeat();
Packet EncodeHeartbeatReply();

// --- 0xF1 media bind ---
enum class MediaLinkKind : uint8_t { Channel = 1, Extra = 2 };

struct MediaBind {
  uint32_t loginId = 0;
  MediaLinkKind kind = MediaLinkKind::Channel;
  uint8_t index = 0;  // channel + 1, or channel count + 1 for the extra link
  ResultCode result = ResultCode::Ok;
  bool operator==(const MediaBind&) const = default;
};

Packet EncodeMediaBind(const MediaBind& bind);
// The answer copies bytes 3, 8..11, 12 and 13 of the request.
Packet EncodeMediaBindAnswer(const Packet& request, ResultCode result);
Result<MediaBind> DecodeMediaBind(const Packet& packet);

// --- 0xB4 registration ---
inline constexpr uint8_t kRegistrationMark = 7;
inline constexpr uint8_t kMaxRegistrationLinkIndex = 40;

struct Registration {
  std::string deviceId;
  uint8_t linkIndex = 0;
  bool operator==(const Registration&) const = default;
};

bool IsRegistration(const Packet& packet);
Result<Packet> EncodeRegistration(const Registration& registration);
// The device id ends at the first NUL, if any; the packet stays under 1,024 bytes.
Result<Registration> DecodeRegistration(const Packet& packet);

// --- 0xA4 / 0xB4 device summary query ---
inline constexpr uint8_t kSummaryMark = 1;
Packet EncodeSummaryQuery();
Packet EncodeSummaryReply(const DeviceSummary& summary, ResultCode result);
Result<DeviceSummary> DecodeSummaryReply(const Packet& packet);

}  // namespace tavix::devproto
