/*
 * Turns record file queries, device log queries and their replies into protocol packets and back.
 * Small fields such as the channel, the count and the last-packet flag travel in header bytes,
 * while the body holds a time span or an array of fixed-size entries. Encoders refuse out-of-range
 * values with an error result. Packet decoders check the command first, then the sizes, and only
 * then read the body through raw pointers. Query spans use the wide 24-byte time, reply entries a
 * compact 6-byte one.
 */
#include "sdk/devproto/RecordPackets.h"

#include <cstring>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/WireText.h"

namespace tavix::devproto {

// In order: the type and channel byte with one unused byte, start, end, two unused bytes, size,
// serial. The literal offsets 2, 8, 16 and 20 in EncodeWireRecord and DecodeWireRecord follow from
// this sum, so they change together.
static_assert(kWireRecordSize == 2 + 6 + 6 + 2 + 4 + 4, "record layout");
static_assert(kLogEntrySize == 6 + 2 + 4 + kLogTextBytes, "log entry layout");
static_assert(kDeviceTimeSize == 6 * sizeof(int32_t), "time layout");

namespace {

// 2 * 24 = 48 bytes: the start time, then the end time.
constexpr size_t kSpanSize = 2 * kDeviceTimeSize;

// The year is stored as an offset from 2000 in one byte, so 2024 becomes 24. Without the range
// check the cast would wrap, and 1999 would come out as 255, which reads back as 2255. Nothing is
// written when it returns false.
bool EncodeCompactTime(const DeviceTime& t, uint8_t* out) {
  if (!IsValidDeviceTime(t) || t.year < 2000 || t.year > 2255) return false;
  out[0] = static_cast<uint8_t>(t.year - 2000);
  out[1] = static_cast<uint8_t>(t.month);
  out[2] = static_cast<uint8_t>(t.day);
  out[3] = static_cast<uint8_t>(t.hour);
  out[4] = static_cast<uint8_t>(t.minute);
  out[5] = static_cast<uint8_t>(t.second);
  return true;
}

// Does no checking: a month byte of 13 comes through as 13. Callers must pass the result to
// IsValidDeviceTime.
DeviceTime DecodeCompactTime(const uint8_t* in) {
  return DeviceTime{2000 + in[0], in[1], in[2], in[3], in[4], in[5]};
}

// Asks for at least 48 bytes rather than exactly 48, because a record query carries card text
// after the span. The order of start and end is not checked.
Result<std::pair<DeviceTime, DeviceTime>> DecodeSpan(const std::vector<uint8_t>& body) {
  if (body.size() < kSpanSize) return {DecodeError::Truncated, "time span shorter than 48 bytes"};
  DeviceTime start = DecodeDeviceTime(body.data());
  DeviceTime end = DecodeDeviceTime(body.data() + kDeviceTimeSize);
  if (!IsValidDeviceTime(start) || !IsValidDeviceTime(end)) return {DecodeError::BadField, "invalid time in span"};
  return std::make_pair(start, end);
}

// Does not validate the times; both query encoders do that before calling it.
std::vector<uint8_t> EncodeSpan(const DeviceTime& start, const DeviceTime& end) {
  std::vector<uint8_t> body(kSpanSize);
  EncodeDeviceTime(start, body.data());
  EncodeDeviceTime(end, body.data() + kDeviceTimeSize);
  return body;
}

}  // namespace

Result<Packet> EncodeRecordQuery(const RecordQuery& q) {
  // The limit is 254 because the channel is sent plus one in a single byte: 0 goes out as 1 and
  // 254 as 255, which leaves 0 unused.
  if (q.channel < 0 || q.channel > 254) return {DecodeError::BadField, "channel out of range"};
  if (q.maxRecords == 0 || q.maxRecords > kMaxRecordsPerReply) return {DecodeError::BadField, "record count out of range"};
  if (!IsValidDeviceTime(q.start) || !IsValidDeviceTime(q.end)) return {DecodeError::BadField, "invalid time in span"};
  if (q.card.size() > kMaxCardTextBytes) return {DecodeError::Oversized, "card text longer than 255 bytes"};
  Packet p(cmd::kRecordQuery);
  p.SetU8(8, static_cast<uint8_t>(q.channel + 1));
  p.SetU8(9, q.recordType);
  p.SetU32(12, q.maxRecords);
  std::vector<uint8_t> body = EncodeSpan(q.start, q.end);
  // The card text has no length field of its own. The receiver takes whatever follows the 48-byte
  // span, so a 10-byte card makes a 58-byte body.
  body.insert(body.end(), q.card.begin(), q.card.end());
  p.SetBody(std::move(body));
  return p;
}

Result<RecordQuery> DecodeRecordQuery(const Packet& p) {
  if (p.command() != cmd::kRecordQuery) return {DecodeError::WrongCommand, "not a record query"};
  RecordQuery q;
  // Subtracting one from a zero field would give channel -1.
  if (p.U8(8) == 0) return {DecodeError::BadField, "record query for channel field 0"};
  q.channel = p.U8(8) - 1;
  q.recordType = p.U8(9);
  q.maxRecords = p.U32(12);
  if (q.maxRecords == 0 || q.maxRecords > kMaxRecordsPerReply) return {DecodeError::BadField, "record count out of range"};
  auto span = DecodeSpan(p.body());
  if (!span) return {span.error(), span.what()};
  q.start = span->first;
  q.end = span->second;
  // The subtraction cannot wrap, because DecodeSpan has already refused bodies under 48 bytes.
  // Keep this check after it.
  if (p.body().size() - kSpanSize > kMaxCardTextBytes) return {DecodeError::Oversized, "card text longer than 255 bytes"};
  q.card.assign(p.body().begin() + kSpanSize, p.body().end());
  if (q.card.find('\0') != std::string::npos) return {DecodeError::BadText, "card text contains NUL"};
  return q;
}

// Clears the whole record first so that bytes 1, 14 and 15, which no field uses, go out as zero.
// On false the output may be partly written and must be dropped.
bool EncodeWireRecord(const WireRecord& r, uint8_t* out) {
  std::memset(out, 0, kWireRecordSize);
  if (r.recordType > 15) return false;
  // The type takes the high four bits and the channel the low four, so type 2 on channel 5 gives
  // 0x25. A type above 15 would lose its top bits, hence the check before.
  out[0] = static_cast<uint8_t>((r.recordType << 4) | (r.channelLow & 0x0F));
  if (!EncodeCompactTime(r.start, out + 2) || !EncodeCompactTime(r.end, out + 8)) return false;
  WriteU32(out + 16, r.sizeKb);
  WriteU32(out + 20, r.serial);
  return true;
}

// Reads 24 bytes without knowing the buffer's length; the caller must guarantee them.
Result<WireRecord> DecodeWireRecord(const uint8_t* in) {
  WireRecord r;
  r.channelLow = in[0] & 0x0F;
  r.recordType = in[0] >> 4;
  r.start = DecodeCompactTime(in + 2);
  r.end = DecodeCompactTime(in + 8);
  if (!IsValidDeviceTime(r.start) || !IsValidDeviceTime(r.end)) return {DecodeError::BadField, "invalid record time"};
  r.sizeKb = ReadU32(in + 16);
  r.serial = ReadU32(in + 20);
  return r;
}

Result<Packet> EncodeRecordReply(int channel, ResultCode result, const std::vector<WireRecord>& records) {
  if (channel < 0 || channel > 254) return {DecodeError::BadField, "channel out of range"};
  if (records.size() > kMaxRecordsPerReply) return {DecodeError::Oversized, "more than 2,000 records"};
  Packet p(cmd::kRecordReply);
  p.SetResult(result);
  p.SetU8(8, static_cast<uint8_t>(channel + 1));
  p.SetU32(12, static_cast<uint32_t>(records.size()));
  std::vector<uint8_t> body(records.size() * kWireRecordSize);
  for (size_t i = 0; i < records.size(); ++i) {
    // Works on a copy because channelLow is replaced by the reply's own channel. Channel 18 puts
    // 19 in header byte 8 and 2 in each record.
    WireRecord r = records[i];
    r.channelLow = static_cast<uint8_t>(channel & 0x0F);
    if (!EncodeWireRecord(r, body.data() + i * kWireRecordSize)) {
      return {DecodeError::BadField, "record " + std::to_string(i) + " has an invalid type or time"};
    }
  }
  p.SetBody(std::move(body));
  return p;
}

Result<RecordReply> DecodeRecordReply(const Packet& p) {
  if (p.command() != cmd::kRecordReply) return {DecodeError::WrongCommand, "not a record reply"};
  const uint32_t count = p.U32(12);
  if (count > kMaxRecordsPerReply) return {DecodeError::Oversized, "more than 2,000 records"};
  // This exact match keeps the loop's unchecked reads inside the body: 3 records need 72 bytes, no
  // more and no less.
  if (static_cast<uint64_t>(count) * kWireRecordSize != p.body().size()) {
    return {DecodeError::LengthMismatch, "record count does not match the body"};
  }
  RecordReply reply;
  // Unlike in a query, a zero field is accepted here, so 0 and 1 both mean channel 0.
  reply.channel = p.U8(8) == 0 ? 0 : p.U8(8) - 1;
  reply.result = p.result();
  reply.records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Result<WireRecord> r = DecodeWireRecord(p.body().data() + static_cast<size_t>(i) * kWireRecordSize);
    // One bad record rejects the whole reply; no partial list is returned.
    if (!r) return {r.error(), r.what()};
    reply.records.push_back(*r);
  }
  return reply;
}

Result<Packet> EncodeDeviceLogQuery(const DeviceLogQuery& q) {
  if (!IsValidDeviceTime(q.start) || !IsValidDeviceTime(q.end)) return {DecodeError::BadField, "invalid time in span"};
  Packet p(cmd::kDeviceLogQuery);
  p.SetU32(12, q.logType);
  p.SetBody(EncodeSpan(q.start, q.end));
  return p;
}

Result<DeviceLogQuery> DecodeDeviceLogQuery(const Packet& p) {
  if (p.command() != cmd::kDeviceLogQuery) return {DecodeError::WrongCommand, "not a device log query"};
  // Nothing may follow the span here, so the size is checked exactly before DecodeSpan applies its
  // looser minimum.
  if (p.body().size() != kSpanSize) return {DecodeError::LengthMismatch, "device log query body is not 48 bytes"};
  auto span = DecodeSpan(p.body());
  if (!span) return {span.error(), span.what()};
  return DeviceLogQuery{p.U32(12), span->first, span->second};
}

Result<Packet> EncodeDeviceLogReply(const DeviceLogReply& r) {
  // The limit works out to 51168 / 64, rounded down to 799 entries.
  if (r.entries.size() > kMaxLogEntriesPerPacket) return {DecodeError::Oversized, "too many log entries for one packet"};
  Packet p(cmd::kDeviceLogReply);
  p.SetResult(r.result);
  p.SetU8(9, r.last ? 1 : 0);
  p.SetU32(12, static_cast<uint32_t>(r.entries.size()));
  // The vector starts zeroed, which leaves the unused bytes 6 and 7 of each entry at zero.
  std::vector<uint8_t> body(r.entries.size() * kLogEntrySize);
  for (size_t i = 0; i < r.entries.size(); ++i) {
    uint8_t* out = body.data() + i * kLogEntrySize;
    if (!EncodeCompactTime(r.entries[i].time, out)) return {DecodeError::BadField, "invalid log entry time"};
    WriteU32(out + 8, r.entries[i].type);
    WriteFixedText(out + 12, kLogTextBytes, r.entries[i].text);
  }
  p.SetBody(std::move(body));
  return p;
}

Result<DeviceLogReply> DecodeDeviceLogReply(const Packet& p) {
  if (p.command() != cmd::kDeviceLogReply) return {DecodeError::WrongCommand, "not a device log reply"};
  const uint32_t count = p.U32(12);
  if (count > kMaxLogEntriesPerPacket) return {DecodeError::Oversized, "too many log entries"};
  if (static_cast<uint64_t>(count) * kLogEntrySize != p.body().size()) {
    return {DecodeError::LengthMismatch, "log entry count does not match the body"};
  }
  DeviceLogReply r;
  r.result = p.result();
  // Only the value 1 marks the last packet; any other value reads as not last.
  r.last = p.U8(9) == 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* in = p.body().data() + static_cast<size_t>(i) * kLogEntrySize;
    LogEntry e{DecodeCompactTime(in), ReadU32(in + 8), ReadFixedText(in + 12, kLogTextBytes)};
    if (!IsValidDeviceTime(e.time)) return {DecodeError::BadField, "invalid log entry time"};
    r.entries.push_back(std::move(e));
  }
  return r;
}

}  // namespace tavix::devproto
