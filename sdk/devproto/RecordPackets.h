#pragma once
// Record file queries (0xA5/0xB6) and device log queries (0xA2/0xB2).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/Packet.h"

namespace tavix::devproto {

inline constexpr size_t kWireRecordSize = 24;
inline constexpr size_t kLogEntrySize = 64;
inline constexpr size_t kLogTextBytes = 52;
inline constexpr size_t kMaxLogEntriesPerPacket = kMaxBodySize / kLogEntrySize;

// Record types of the record type byte (0 in a query: every type).
enum class RecordType : uint8_t { Regular = 0, Alarm = 1, Motion = 2, Card = 3, Picture = 4, Other = 15 };

struct RecordQuery {
  int channel = 0;  // 0-based; sent as channel + 1
  uint8_t recordType = 0;
  uint32_t maxRecords = 0;  // 1..2,000
  DeviceTime start;
  DeviceTime end;
  std::string card;  // at most 255 bytes
  bool operator==(const RecordQuery&) const = default;
};

Result<Packet> EncodeRecordQuery(const RecordQuery& query);
Result<RecordQuery> DecodeRecordQuery(const Packet& packet);

// One 24-byte record of a 0xB6 reply.
struct WireRecord {
  uint8_t channelLow = 0;  // channel mod 16
  uint8_t recordType = 0;  // 0..15
  DeviceTime start;
  DeviceTime end;
  uint32_t sizeKb = 0;
  uint32_t serial = 0;
  bool operator==(const WireRecord&) const = default;
};

// Times must lie in the years 2000..2255 and be valid calendar fields.
bool EncodeWireRecord(const WireRecord& record, uint8_t* out);
Result<WireRecord> DecodeWireRecord(const uint8_t* in);

struct RecordReply {
  int channel = 0;
  ResultCode result = ResultCode::Ok;
  std::vector<WireRecord> records;
};

Result<Packet> EncodeRecordReply(int channel, ResultCode result, const std::vector<WireRecord>& records);
// The count in bytes 12..15 must match the body exactly.
Result<RecordReply> DecodeRecordReply(const Packet& packet);

// --- 0xA2 / 0xB2 device log ---
struct DeviceLogQuery {
  uint32_t logType = 0;
  DeviceTime start;
  DeviceTime end;
  bool operator==(const DeviceLogQuery&) const = default;
};

struct LogEntry {
  DeviceTime time;
  uint32_t type = 0;
  std::string text;  // at most 51 bytes
  bool operator==(const LogEntry&) const = default;
};

struct DeviceLogReply {
  ResultCode result = ResultCode::Ok;
  bool last = true;
  std::vector<LogEntry> entries;
};

Result<Packet> EncodeDeviceLogQuery(const DeviceLogQuery& query);
Result<DeviceLogQuery> DecodeDeviceLogQuery(const Packet& packet);
Result<Packet> EncodeDeviceLogReply(const DeviceLogReply& reply);
Result<DeviceLogReply> DecodeDeviceLogReply(const Packet& packet);

}  // namespace tavix::devproto
