/*
 * Builds and parses the packets for configuration reads and writes, state and names queries, and
 * device controls. A decoder checks the command number first, then the header fields and body it
 * needs, and reports a mismatch as an error value; an encoder returns a Result where its input can
 * be refused and a plain Packet where it cannot. The configuration decoders share
 * ReadFragmentFields(), and control packets pass CheckControlBody() both when built and when
 * parsed. Nothing is kept between calls, so joining the fragments of a long record is left to
 * ConfigAssembler.
 */
#include "sdk/devproto/ConfigPackets.h"

#include <cstring>
#include <ctime>

#include "platform/CivilTime.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/WireText.h"

namespace tavix::devproto {

namespace {

constexpr size_t kCommandOffset = 16;
constexpr size_t kTotalOffset = 12;
constexpr size_t kFragmentOffset = 20;

// The field at bytes 24 and 25 holds the channel plus one, high byte first, which leaves 0 free
// for the whole device and 0xFFFF for all channels. Channel 4 is stored as 00 05. The two special
// values are tested before the range, and an out-of-range channel leaves the packet untouched.
bool EncodeChannel(int channel, Packet& p) {
  uint16_t field = 0;
  if (channel == kAllChannels) {
    field = 0xFFFF;
  } else if (channel == kDeviceWide) {
    field = 0;
  } else if (channel >= 0 && channel <= kMaxConfigChannel) {
    field = static_cast<uint16_t>(channel + 1);
  } else {
    return false;
  }
  p.SetU8(24, static_cast<uint8_t>(field >> 8));
  p.SetU8(25, static_cast<uint8_t>(field));
  return true;
}

// Reverses EncodeChannel(): a stored 5 gives channel 4. The two special values must be sorted out
// before the subtraction, or 0 would turn into -1 and 0xFFFF into 65534.
int DecodeChannel(const Packet& p) {
  const uint16_t field = static_cast<uint16_t>((p.U8(24) << 8) | p.U8(25));
  if (field == 0) return kDeviceWide;
  if (field == 0xFFFF) return kAllChannels;
  return field - 1;
}

// Reads what queries, writes and replies have in common and checks nothing. Bytes 8 and up are
// left to the callers, because a write keeps its operation there and the reply to a write its set
// result and reason.
ConfigFragment ReadFragmentFields(const Packet& p) {
  ConfigFragment f;
  f.command = p.U16(kCommandOffset);
  f.channel = DecodeChannel(p);
  f.total = p.U32(kTotalOffset);
  f.offset = p.U32(kFragmentOffset);
  f.result = p.result();
  f.data = p.body();
  return f;
}

// A total of 0 means the size is not stated, so such a fragment can only be a whole record and
// must start at 0. Otherwise the end is compared with the total: with a total of 100 and an offset
// of 80, 20 bytes pass and 21 are refused.
Result<ConfigFragment> CheckFragmentBounds(ConfigFragment f) {
  if (f.data.size() > kMaxConfigFragment) return {DecodeError::Oversized, "configuration fragment above 32,768 bytes"};
  if (f.total == 0) {
    if (f.offset != 0) return {DecodeError::BadField, "fragment offset without a total size"};
    return f;
  }
  // The sum is made in 64 bits, since an offset near 0xFFFFFFFF would wrap to a small number in 32
  // bits and pass.
  if (static_cast<uint64_t>(f.offset) + f.data.size() > f.total) {
    return {DecodeError::BadField, "configuration fragment ends past the record's size"};
  }
  return f;
}

// Works out the body length that a type requires in the given direction. With `fixed` false any
// length passes, which is how unknown types get through; a type that leaves `expected` at 0 must
// come without a body.
Result<ControlMessage> CheckControlBody(ControlMessage m, bool reply) {
  size_t expected = 0;
  bool fixed = true;
  switch (static_cast<ControlType>(m.type)) {
    // Setting the time carries the time record in the request and getting it carries the record in
    // the reply; the opposite direction is empty in both cases.
    case ControlType::SetTime: expected = reply ? 0 : kDeviceTimeSize; break;
    case ControlType::GetTime: expected = reply ? kDeviceTimeSize : 0; break;
    case ControlType::SetAlarmOutput: expected = reply ? 0 : 12; break;
    // The request must be empty, while a successful reply may have any length.
    case ControlType::AlarmOutputStates: fixed = !reply; break;
    case ControlType::Shutdown:
      // Shut down without a body, a disk operation with the disk control record.
      if (!reply && m.body.size() == kDiskControlSize) expected = kDiskControlSize;
      break;
    case ControlType::Reboot: break;
    case ControlType::SdCardControl:
    case ControlType::RestoreDefaults:
    case ControlType::ClearLog:
    case ControlType::Record210:
    case ControlType::Record211: expected = reply ? 0 : ControlRecordSize(m.type); break;
    default: fixed = false; break;
  }
  // A failed reply carries no body whatever the type.
  if (reply && m.result != ResultCode::Ok) {
    fixed = true;
    expected = 0;
  }
  if (fixed && m.body.size() != expected) {
    return {DecodeError::LengthMismatch, "control type " + std::to_string(m.type) + " with a body of " +
                                             std::to_string(m.body.size()) + " bytes"};
  }
  // The length check above has already proved that the body has 12 bytes, so the read stays inside
  // it. The first word repeats the record's own size, as EncodeAlarmOutputRecord() writes it.
  if (!reply && static_cast<ControlType>(m.type) == ControlType::SetAlarmOutput && ReadU32(m.body.data()) != 12) {
    return {DecodeError::BadField, "alarm output record does not start with 12"};
  }
  return m;
}

}  // namespace

// Asks for the part of the record that starts at `offset`. A long record is fetched by repeating
// the query with the offset moved past the bytes already received, which is what
// ConfigAssembler::nextOffset() gives.
Result<Packet> EncodeGetConfig(uint16_t command, int channel, uint32_t offset) {
  Packet p(cmd::kGetConfig);
  p.SetU16(kCommandOffset, command);
  p.SetU32(kFragmentOffset, offset);
  if (!EncodeChannel(channel, p)) return {DecodeError::BadField, "channel out of range"};
  return p;
}

// CheckFragmentBounds() is not applied here: a query for a later fragment may have an offset
// without a total, which that check would refuse.
Result<ConfigFragment> DecodeGetConfig(const Packet& p) {
  if (p.command() != cmd::kGetConfig) return {DecodeError::WrongCommand, "not a configuration query"};
  if (!p.body().empty()) return {DecodeError::LengthMismatch, "configuration query with a body"};
  return ReadFragmentFields(p);
}

Result<Packet> EncodeGetConfigReply(const Packet& request, ResultCode result, uint32_t total,
                                    const std::vector<uint8_t>& fragment) {
  if (fragment.size() > kMaxConfigFragment) return {DecodeError::Oversized, "fragment above 32,768 bytes"};
  Packet p(cmd::kGetConfigReply);
  // Copying the request's header from byte 8 on returns its command, channel and offset unchanged,
  // while the first 8 bytes stay the reply's own. The total must be set after the copy, or the
  // request's value would replace it.
  std::memcpy(p.header().data() + 8, request.header().data() + 8, kHeaderSize - 8);
  p.SetResult(result);
  p.SetU32(kTotalOffset, total);
  // The fragment lies at the offset the request asked for. With a total of 40,000 and an offset of
  // 32,768, at most 7,232 bytes fit. A total of 0 skips this check.
  if (total != 0 && static_cast<uint64_t>(request.U32(kFragmentOffset)) + fragment.size() > total) {
    return {DecodeError::BadField, "fragment ends past the record's size"};
  }
  p.SetBody(fragment);
  return p;
}

Result<ConfigFragment> DecodeGetConfigReply(const Packet& p) {
  if (p.command() != cmd::kGetConfigReply) return {DecodeError::WrongCommand, "not a configuration reply"};
  return CheckFragmentBounds(ReadFragmentFields(p));
}

// The bounds are checked before anything is built, with the same function DecodeSetConfig() uses,
// so a fragment that would be refused there is not encoded.
Result<Packet> EncodeSetConfig(const ConfigFragment& f) {
  if (auto checked = CheckFragmentBounds(f); !checked) return {checked.error(), checked.what()};
  Packet p(cmd::kSetConfig);
  p.SetU16(kCommandOffset, f.command);
  p.SetU32(kTotalOffset, f.total);
  p.SetU32(kFragmentOffset, f.offset);
  p.SetU32(8, f.operation);
  if (!EncodeChannel(f.channel, p)) return {DecodeError::BadField, "channel out of range"};
  p.SetBody(f.data);
  return p;
}

Result<ConfigFragment> DecodeSetConfig(const Packet& p) {
  if (p.command() != cmd::kSetConfig) return {DecodeError::WrongCommand, "not a configuration write"};
  ConfigFragment f = ReadFragmentFields(p);
  f.operation = p.U32(8);
  return CheckFragmentBounds(std::move(f));
}

// The reply has the same command number as the write, so the number alone does not tell the two
// apart; the receiver must know which one it expects and choose the decoder accordingly.
Packet EncodeSetConfigReply(const Packet& request, ResultCode result, uint8_t setResult, uint8_t reason) {
  Packet p(cmd::kSetConfig);
  std::memcpy(p.header().data() + 8, request.header().data() + 8, kHeaderSize - 8);
  p.SetResult(result);
  // Clears the operation word copied from the request. Without this, its upper two bytes would
  // remain at 10 and 11 beside the two result bytes.
  p.SetU32(8, 0);
  p.SetU8(8, setResult);
  p.SetU8(9, reason);
  return p;
}

Result<ConfigFragment> DecodeSetConfigReply(const Packet& p) {
  if (p.command() != cmd::kSetConfig) return {DecodeError::WrongCommand, "not a configuration write reply"};
  if (!p.body().empty()) return {DecodeError::LengthMismatch, "configuration write reply with a body"};
  ConfigFragment f = ReadFragmentFields(p);
  f.setResult = p.U8(8);
  f.reason = p.U8(9);
  return f;
}

Packet EncodeStateQuery(uint32_t stateType) {
  Packet p(cmd::kStateQuery);
  p.SetU32(12, stateType);
  return p;
}

// The type is returned as it stands, known or not, and a body is ignored; the caller decides what
// it can answer.
Result<uint32_t> DecodeStateQuery(const Packet& p) {
  if (p.command() != cmd::kStateQuery) return {DecodeError::WrongCommand, "not a state query"};
  return p.U32(12);
}

Result<Packet> EncodeStateReply(uint32_t stateType, ResultCode result, const std::vector<uint8_t>& record) {
  if (record.size() > kMaxBodySize) return {DecodeError::Oversized, "state record too large"};
  Packet p(cmd::kStateReply);
  p.SetResult(result);
  p.SetU32(12, stateType);
  p.SetBody(record);
  return p;
}

Result<StateReply> DecodeStateReply(const Packet& p) {
  if (p.command() != cmd::kStateReply) return {DecodeError::WrongCommand, "not a state reply"};
  StateReply r{p.U32(12), p.result(), p.body()};
  // Only a successful multi-picture reply has its length checked here. Users of other records must
  // check the size before reading fields from them.
  if (r.result == ResultCode::Ok && r.stateType == kStateMultiPicture && r.record.size() != 12) {
    return {DecodeError::LengthMismatch, "state 0x101 is not 12 bytes"};
  }
  return r;
}

Packet EncodeNamesQuery(NamesKind kind) {
  Packet p(cmd::kNamesQuery);
  p.SetU8(8, static_cast<uint8_t>(kind));
  return p;
}

namespace {
// Tested before the byte is cast to NamesKind, so the decoders do not return a kind outside 1 to
// 3.
bool IsNamesKind(uint8_t v) { return v >= 1 && v <= 3; }

// The names travel as one joined text, so a name that contains "&&" or NUL is refused before
// joining. The limit for a name counts bytes, not characters, and the joined text must also fit
// one packet.
Result<std::string> CheckedNamesText(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.size() > kMaxNameBytes) return {DecodeError::Oversized, "name longer than 31 bytes"};
    if (name.find("&&") != std::string::npos || name.find('\0') != std::string::npos) {
      return {DecodeError::BadText, "name contains \"&&\" or NUL"};
    }
  }
  std::string text = JoinNames(names);
  if (text.size() > kMaxBodySize) return {DecodeError::Oversized, "names do not fit one packet"};
  return text;
}

// More lenient than the sending side: a name that is too long is cut to the limit instead of being
// refused, while a NUL anywhere rejects the whole list.
Result<std::vector<std::string>> CheckedNames(const std::vector<uint8_t>& body) {
  const std::string text(body.begin(), body.end());
  if (text.find('\0') != std::string::npos) return {DecodeError::BadText, "names text contains NUL"};
  std::vector<std::string> names = SplitNames(text);
  for (std::string& name : names) name = CutUtf8(name, kMaxNameBytes);
  return names;
}
}  // namespace

Result<NamesKind> DecodeNamesQuery(const Packet& p) {
  if (p.command() != cmd::kNamesQuery) return {DecodeError::WrongCommand, "not a names query"};
  if (!IsNamesKind(p.U8(8))) return {DecodeError::BadField, "unknown names kind"};
  return static_cast<NamesKind>(p.U8(8));
}

Result<Packet> EncodeNamesReply(NamesKind kind, ResultCode result, const std::vector<std::string>& names) {
  Result<std::string> text = CheckedNamesText(names);
  if (!text) return {text.error(), text.what()};
  Packet p(cmd::kNamesReply);
  p.SetResult(result);
  p.SetU8(8, static_cast<uint8_t>(kind));
  p.SetBody(reinterpret_cast<const uint8_t*>(text->data()), text->size());
  return p;
}

Result<NamesReply> DecodeNamesReply(const Packet& p) {
  if (p.command() != cmd::kNamesReply) return {DecodeError::WrongCommand, "not a names reply"};
  if (!IsNamesKind(p.U8(8))) return {DecodeError::BadField, "unknown names kind"};
  Result<std::vector<std::string>> names = CheckedNames(p.body());
  if (!names) return {names.error(), names.what()};
  return NamesReply{static_cast<NamesKind>(p.U8(8)), p.result(), std::move(*names)};
}

Result<Packet> EncodeSetChannelNames(const std::vector<std::string>& names) {
  Result<std::string> text = CheckedNamesText(names);
  if (!text) return {text.error(), text.what()};
  Packet p(cmd::kSetChannelNames);
  p.SetBody(reinterpret_cast<const uint8_t*>(text->data()), text->size());
  return p;
}

Result<std::vector<std::string>> DecodeSetChannelNames(const Packet& p) {
  if (p.command() != cmd::kSetChannelNames) return {DecodeError::WrongCommand, "not a channel names write"};
  return CheckedNames(p.body());
}

// Writes six 32-bit words, from the year at 0 to the second at 20, so `out` must have room for 24
// bytes.
void EncodeDeviceTime(const DeviceTime& t, uint8_t* out) {
  const int32_t fields[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  for (int i = 0; i < 6; ++i) WriteU32(out + 4 * i, static_cast<uint32_t>(fields[i]));
}

// Takes the 24 bytes as they are, so month 13 comes through; IsValidDeviceTime() is the range
// check.
DeviceTime DecodeDeviceTime(const uint8_t* in) {
  DeviceTime t;
  int32_t* fields[6] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
  for (int i = 0; i < 6; ++i) *fields[i] = static_cast<int32_t>(ReadU32(in + 4 * i));
  return t;
}

bool IsValidDeviceTime(const DeviceTime& t) {
  // The month must be checked before it indexes kDays below.
  if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap years only when divisible by 400: 2000 has a 29 February, 2100 does
  // not.
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  const int days = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
  return t.day >= 1 && t.day <= days && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
         t.second >= 0 && t.second <= 59;
}

int64_t CivilSeconds(const DeviceTime& t) {
  return platform::UtcCivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

// gmtime_r() applies no time zone, so 86,400 gives 1970-01-02 00:00:00. The tm fields count years
// from 1900 and months from 0, hence the two additions.
DeviceTime CivilTime(int64_t seconds) {
  const time_t value = static_cast<time_t>(seconds);
  tm fields{};
  gmtime_r(&value, &fields);
  return DeviceTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
}

// A request has no result of its own; Ok is passed to fill the field, and the check does not look
// at it in this direction.
Result<Packet> EncodeControl(uint32_t type, const std::vector<uint8_t>& body) {
  if (auto checked = CheckControlBody(ControlMessage{type, ResultCode::Ok, body}, false); !checked) {
    return {checked.error(), checked.what()};
  }
  Packet p(cmd::kControl);
  p.SetU32(12, type);
  p.SetBody(body);
  return p;
}

Result<Packet> EncodeControlReply(uint32_t type, ResultCode result, const std::vector<uint8_t>& body) {
  if (auto checked = CheckControlBody(ControlMessage{type, result, body}, true); !checked) {
    return {checked.error(), checked.what()};
  }
  // Matters for the types whose reply length is free, since CheckControlBody() sets no upper limit
  // for them.
  if (body.size() > kMaxBodySize) return {DecodeError::Oversized, "control reply too large"};
  Packet p(cmd::kControlReply);
  p.SetResult(result);
  p.SetU32(12, type);
  p.SetBody(body);
  return p;
}

Result<ControlMessage> DecodeControl(const Packet& p) {
  if (p.command() != cmd::kControl) return {DecodeError::WrongCommand, "not a device control"};
  return CheckControlBody(ControlMessage{p.U32(12), ResultCode::Ok, p.body()}, false);
}

Result<ControlMessage> DecodeControlReply(const Packet& p) {
  if (p.command() != cmd::kControlReply) return {DecodeError::WrongCommand, "not a device control reply"};
  return CheckControlBody(ControlMessage{p.U32(12), p.result(), p.body()}, true);
}

// Gives 0 for a type without a fixed request record. For Shutdown the size is that of the disk
// operation; a plain shutdown has no body, which is why CheckControlBody() handles that type
// itself.
size_t ControlRecordSize(uint32_t type) {
  switch (static_cast<ControlType>(type)) {
    case ControlType::Shutdown:
    case ControlType::SdCardControl: return kDiskControlSize;
    case ControlType::SetAlarmOutput: return 12;
    case ControlType::RestoreDefaults:
    case ControlType::ClearLog: return 4;
    case ControlType::Record210:
    case ControlType::Record211: return kControlRecordSize;
    default: return 0;
  }
}

// Three little-endian words: the record's size, the output and its state. Output 2 with state 1
// gives 12, 2, 1. CheckControlBody() refuses a request whose first word is not 12.
std::vector<uint8_t> EncodeAlarmOutputRecord(uint32_t output, uint32_t state) {
  std::vector<uint8_t> record(12);
  WriteU32(record.data(), 12);
  WriteU32(record.data() + 4, output);
  WriteU32(record.data() + 8, state);
  return record;
}

}  // namespace tavix::devproto
