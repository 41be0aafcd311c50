#pragma once
// Configuration by command number (0xA3/0xB3 get, 0xC1 set), state queries (0xA6/0xB5),
// names (0xA8/0xB8, 0xC6) and device control (0xC7/0xBA).
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/Packet.h"

namespace tavix::devproto {

// Channel of a configuration record.
inline constexpr int kDeviceWide = -1;
inline constexpr int kAllChannels = -2;
inline constexpr int kMaxConfigChannel = 0xFFFD;

struct ConfigFragment {
  uint16_t command = 0;
  int channel = kDeviceWide;
  uint32_t total = 0;   // size of the whole record
  uint32_t offset = 0;  // position of `data` in the record
  std::vector<uint8_t> data;
  ResultCode result = ResultCode::Ok;
  uint8_t setResult = 0;  // 0xC1 replies: 0 done, 1 failed, 3 invalid data, 4 cannot be changed
  uint32_t operation = 0;  // 0xC1 requests, bytes 8..11: the account operation of command 500
  uint8_t reason = 0;      // 0xC1 replies, byte 9: why an account operation was refused
  bool operator==(const ConfigFragment&) const = default;
};

// 0xA3: asks for the record from `offset` on.
Result<Packet> EncodeGetConfig(uint16_t command, int channel, uint32_t offset);
Result<ConfigFragment> DecodeGetConfig(const Packet& packet);
// 0xB3: the reply copies request bytes 8..31; `fragment` holds at most 32,768 bytes of the
// record starting at the request's offset.
Result<Packet> EncodeGetConfigReply(const Packet& request, ResultCode result, uint32_t total,
                                    const std::vector<uint8_t>& fragment);
// Checks that offset + data stays within the total (a total of 0 with data: the whole record).
Result<ConfigFragment> DecodeGetConfigReply(const Packet& packet);

// 0xC1 request: one fragment of the record to write.
Result<Packet> EncodeSetConfig(const ConfigFragment& fragment);
Result<ConfigFragment> DecodeSetConfig(const Packet& packet);
// 0xC1 reply: 32 bytes, request bytes 8..31 copied, result in bytes 2 and 8, the account
// refusal reason (AccountRefusal) in byte 9.
Packet EncodeSetConfigReply(const Packet& request, ResultCode result, uint8_t setResult, uint8_t reason = 0);

// Why a device refused an account operation (0xC1 reply byte 9).
enum class AccountRefusal : uint8_t {
  None = 0,
  GroupUsersFull = 1,  // the device holds as many users as it may (200)
  GroupsFull = 2,      // the device holds as many groups as it may
  NoRight = 3,         // the logged-in user lacks the "Account" right
  OldPassword = 4,     // the old password of a password change is wrong
};
Result<ConfigFragment> DecodeSetConfigReply(const Packet& packet);

// --- 0xA6 / 0xB5 device state ---
inline constexpr uint32_t kStateMultiPicture = 0x101;
Packet EncodeStateQuery(uint32_t stateType);
Result<uint32_t> DecodeStateQuery(const Packet& packet);
Result<Packet> EncodeStateReply(uint32_t stateType, ResultCode result, const std::vector<uint8_t>& record);
struct StateReply {
  uint32_t stateType = 0;
  ResultCode result = ResultCode::Ok;
  std::vector<uint8_t> record;
};
Result<StateReply> DecodeStateReply(const Packet& packet);

// --- 0xA8 / 0xB8 names, 0xC6 set channel names ---
enum class NamesKind : uint8_t { Channels = 1, AlarmInputs = 2, AlarmOutputs = 3 };
Packet EncodeNamesQuery(NamesKind kind);
Result<NamesKind> DecodeNamesQuery(const Packet& packet);
// Names of at most 31 bytes without "&&"; the text must fit one packet.
Result<Packet> EncodeNamesReply(NamesKind kind, ResultCode result, const std::vector<std::string>& names);
struct NamesReply {
  NamesKind kind = NamesKind::Channels;
  ResultCode result = ResultCode::Ok;
  std::vector<std::string> names;
};
Result<NamesReply> DecodeNamesReply(const Packet& packet);
Result<Packet> EncodeSetChannelNames(const std::vector<std::string>& names);
Result<std::vector<std::string>> DecodeSetChannelNames(const Packet& packet);

// --- 0xC7 / 0xBA device control ---
enum class ControlType : uint32_t {
  Reboot = 1,
  Shutdown = 2,  // with the 12-byte disk control record: a disk operation instead
  SetTime = 3,
  GetTime = 4,
  AlarmOutputStates = 5,
  SetAlarmOutput = 101,
  SdCardControl = 103,    // the 12-byte disk control record for SD cards
  RestoreDefaults = 110,  // one 32-bit word
  ClearLog = 112,         // one 32-bit word
  Record210 = 210,        // a 1,676-byte record
  Record211 = 211,        // a 1,676-byte record
};
inline constexpr size_t kDiskControlSize = 12;
inline constexpr size_t kControlRecordSize = 1676;
// The record size a client sends with a control type: 0 for a type without a record.
size_t ControlRecordSize(uint32_t type);

struct DeviceTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const DeviceTime&) const = default;
};
inline constexpr size_t kDeviceTimeSize = 24;
void EncodeDeviceTime(const DeviceTime& time, uint8_t* out);
DeviceTime DecodeDeviceTime(const uint8_t* in);
bool IsValidDeviceTime(const DeviceTime& time);
// Device times are wall-clock readings without a zone: these count them as seconds of a
// calendar without time zones (the same arithmetic as UTC), so differences are exact.
int64_t CivilSeconds(const DeviceTime& time);
DeviceTime CivilTime(int64_t seconds);

struct ControlMessage {
  uint32_t type = 0;
  ResultCode result = ResultCode::Ok;
  std::vector<uint8_t> body;
};
Result<Packet> EncodeControl(uint32_t type, const std::vector<uint8_t>& body);
Result<Packet> EncodeControlReply(uint32_t type, ResultCode result, const std::vector<uint8_t>& body);
// Checks the body size of the known types.
Result<ControlMessage> DecodeControl(const Packet& packet);
Result<ControlMessage> DecodeControlReply(const Packet& packet);

// The 12-byte alarm output record {12, output index, state}.
std::vector<uint8_t> EncodeAlarmOutputRecord(uint32_t output, uint32_t state);

}  // namespace tavix::devproto
