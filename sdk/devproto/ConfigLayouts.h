#pragma once
// Layouts of the device's binary configuration records (docs/device-protocol.md,
// "Configuration records"), shared by the client's converters and the simulator. Packed,
// little-endian.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::layout {

#pragma pack(push, 1)

// --- Serial lines and PTZ (configuration 6), DDNS services (12), the remote-channel
// facts a PTZ page reads (64) and the typed lists of manual alarm control ---

inline constexpr uint16_t kCommConfig = 6;
inline constexpr uint16_t kDdnsConfig = 12;
inline constexpr uint16_t kRemoteChannels = 64;

inline constexpr size_t kMaxPtzProtocols = 100;
inline constexpr size_t kMaxPortFunctions = 10;
inline constexpr size_t kLegacyPtzLines = 16;
inline constexpr size_t kSerialPorts = 2;
inline constexpr size_t kMaxDdnsServices = 10;

// Line codes: data bits 0..3 (5..8), stop bits 0 one / 2 two, parity 0..4 (none, odd,
// even, mark, space), baud codes 2..9 (1200..115200).
struct PtzLineEntry {  // one video channel's RS-485 line
  uint8_t dataBits;
  uint8_t stopBits;
  uint8_t parity;
  uint8_t baudCode;
  uint8_t protocolIndex;
  uint8_t ptzType;  // 0 local, 1 remote
  uint8_t address;
  uint8_t matrixId;
};
static_assert(sizeof(PtzLineEntry) == 8);

struct SerialPortEntry {  // one RS-232 port
  uint8_t dataBits;
  uint8_t stopBits;
  uint8_t parity;
  uint8_t baudCode;
  uint8_t function;  // index into functionNames
  uint8_t reserved5[3];
};
static_assert(sizeof(SerialPortEntry) == 8);

struct CommConfigRecord {  // configuration 6
  uint32_t reserved0;
  int32_t protocolCount;
  char protocolNames[kMaxPtzProtocols][16];
  PtzLineEntry lines[kLegacyPtzLines];
  int32_t functionCount;
  char functionNames[kMaxPortFunctions][16];
  SerialPortEntry ports[kSerialPorts];
};
static_assert(sizeof(CommConfigRecord) == 1916);
static_assert(offsetof(CommConfigRecord, protocolNames) == 8);
static_assert(offsetof(CommConfigRecord, lines) == 1608);
static_assert(offsetof(CommConfigRecord, functionCount) == 1736);
static_assert(offsetof(CommConfigRecord, functionNames) == 1740);
static_assert(offsetof(CommConfigRecord, ports) == 1900);

struct DdnsServiceEntry {  // 944 bytes; the first 688 are what a page edits
  int32_t serverTypeId;
  int32_t enable;
  char serverName[32];
  char serverAddress[256];
  int32_t serverPort;
  char domainName[256];
  char userName[64];
  char password[32];
  char alias[32];
  int32_t aliveTimeSec;
  uint8_t reserved688[256];
};
static_assert(sizeof(DdnsServiceEntry) == 944);
static_assert(offsetof(DdnsServiceEntry, serverPort) == 296);
static_assert(offsetof(DdnsServiceEntry, userName) == 556);
static_assert(offsetof(DdnsServiceEntry, alias) == 652);
static_assert(offsetof(DdnsServiceEntry, reserved688) == 688);

struct DdnsConfigRecord {  // configuration 12
  uint32_t reserved0;
  int32_t serviceCount;
  DdnsServiceEntry services[kMaxDdnsServices];
};
static_assert(sizeof(DdnsConfigRecord) == 9448);
static_assert(offsetof(DdnsConfigRecord, services) == 8);

// Configuration 64 (7,956 bytes): the remote-channel record; a PTZ page reads its count
// of remote channels and whether the device drives their PTZ itself.
inline constexpr size_t kRemoteChannelsSize = 7956;
inline constexpr size_t kRemoteChannelCountAt = 0;   // 32-bit
inline constexpr size_t kRemotePtzFlagAt = 7943;     // byte, non-zero: remote PTZ driven

// Typed list entries (devproto::host typed lists): alarm inputs (type 1), alarm outputs
// (2) and wireless outputs (5) are 4-byte state entries, output modes (7) 32 bytes.
inline constexpr int kAlarmInputList = 1;
inline constexpr int kAlarmOutputList = 2;
inline constexpr int kWirelessOutputList = 5;
inline constexpr int kOutputModeList = 7;

struct IoStateEntry {
  uint16_t index;
  uint16_t state;  // 0 off, 1 on
};
static_assert(sizeof(IoStateEntry) == 4);

struct OutputModeEntry {
  uint16_t index;
  uint16_t mode;  // 0 stop, 1 manual, 2 schedule
  uint8_t reserved4[28];
};
static_assert(sizeof(OutputModeEntry) == 32);

#pragma pack(pop)

}  // namespace tavix::devproto::layout
