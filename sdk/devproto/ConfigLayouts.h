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

// One DDNS server's settings: what a page edits of a service (the multiple DDNS page
// record holds ten of them).
struct DdnsServer {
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
};
static_assert(sizeof(DdnsServer) == 688);
static_assert(offsetof(DdnsServer, serverAddress) == 40);
static_assert(offsetof(DdnsServer, serverPort) == 296);
static_assert(offsetof(DdnsServer, domainName) == 300);
static_assert(offsetof(DdnsServer, userName) == 556);
static_assert(offsetof(DdnsServer, password) == 620);
static_assert(offsetof(DdnsServer, alias) == 652);
static_assert(offsetof(DdnsServer, aliveTimeSec) == 684);

struct DdnsServiceEntry {  // 944 bytes: the server's settings, then what no page edits
  DdnsServer server;
  uint8_t reserved688[256];
};
static_assert(sizeof(DdnsServiceEntry) == 944);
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

// ---- Alarm records: configuration 7 (the whole device's alarm inputs, detections and
// disk and network abnormities, 16 entries each) and the 240-byte event linkage they hold.
namespace alarm {

inline constexpr uint16_t kConfig = 7;
inline constexpr size_t kSize = 142956;
inline constexpr int kEntries = 16;

// The linkage: what one event triggers, 16 channels.
inline constexpr size_t kLinkageSize = 240;
inline constexpr size_t kLinkMask = 0;          // u32 actions supported
inline constexpr size_t kLinkFlags = 4;         // u32 actions on
inline constexpr size_t kLinkAlarmOut = 8;      // u8 x 16
inline constexpr size_t kLinkAlarmLatch = 24;   // u32 seconds
inline constexpr size_t kLinkRecord = 28;       // u8 x 16
inline constexpr size_t kLinkRecordLatch = 44;  // u32 seconds
inline constexpr size_t kLinkSnapshot = 48;     // u8 x 16
inline constexpr size_t kLinkTour = 64;         // u8 x 16
inline constexpr size_t kLinkPtz = 80;          // 16 x (i32 type, i32 value)
inline constexpr size_t kLinkEventLatch = 208;  // u32 seconds
inline constexpr size_t kLinkWirelessOut = 212; // u8 x 16
// Action bits of the mask and flags words.
inline constexpr uint32_t kActionUpload = 1u << 0, kActionRecord = 1u << 1, kActionPtz = 1u << 2,
                          kActionMail = 1u << 3, kActionTour = 1u << 4, kActionTip = 1u << 5,
                          kActionAlarmOut = 1u << 6, kActionBuzzer = 1u << 8, kActionBit9 = 1u << 9,
                          kActionSnapshot = 1u << 10;
inline constexpr uint32_t kAllActions = 0x77F;

// The week schedule: 7 days x 6 sections of seven u32 (on, start h m s, end h m s).
inline constexpr size_t kScheduleSize = 1176;
inline constexpr size_t kSectionSize = 28;

// Local alarm inputs (entry i at kInputs + kInputEntry * i) and network inputs.
inline constexpr size_t kInputs = 0;
inline constexpr size_t kNetInputs = 24320;
inline constexpr size_t kInputEntry = 1520;
inline constexpr size_t kInputSensor = 4;    // u8: 0 normally closed, 1 normally open
inline constexpr size_t kInputEnable = 5;    // u8
inline constexpr size_t kInputSchedule = 8;
inline constexpr size_t kInputLinkage = 1184;

// Motion detection per channel.
inline constexpr size_t kMotion = 48644;
inline constexpr size_t kMotionEntry = 2548;
inline constexpr size_t kMotionEnable = 0;       // u8
inline constexpr size_t kMotionSensitivity = 2;  // u16, from 1
inline constexpr size_t kMotionRows = 4;         // i16
inline constexpr size_t kMotionColumns = 6;      // i16
inline constexpr size_t kMotionRegion = 8;       // 32 rows of 32 cell bytes
inline constexpr size_t kMotionSchedule = 1032;
inline constexpr size_t kMotionLinkage = 2208;

// Video loss and blind (camera mask) detection per channel; the disk abnormities.
inline constexpr size_t kLoss = 89412;
inline constexpr size_t kBlind = 113732;
inline constexpr size_t kEventEntry = 1520;
inline constexpr size_t kEventEnable = 0;       // u8
inline constexpr size_t kEventSensitivity = 1;  // u8, blind detection only
inline constexpr size_t kEventSchedule = 4;
inline constexpr size_t kEventLinkage = 1180;
inline constexpr size_t kNoDisk = 137988;
inline constexpr size_t kLowDisk = 139572;      // kEventSensitivity holds the lower limit, %
inline constexpr size_t kDiskError = 141092;
// The network error: u8 enable, then the linkage at 4.
inline constexpr size_t kNetError = 142612;
inline constexpr size_t kNetErrorLinkage = 4;

// The alarm handler (696 bytes) inside the per-channel alarm and detection records: one
// "supported" byte and one "on" word an action, the channel lists as bit masks.
namespace handler {
inline constexpr size_t kSize = 696;
struct Action {
  uint32_t bit;
  uint16_t supported, on;
};
inline constexpr Action kActions[] = {{kActionUpload, 17, 640}, {kActionRecord, 1, 48},  {kActionPtz, 8, 596},
                                      {kActionMail, 16, 636},   {kActionTour, 10, 608},  {kActionTip, 15, 632},
                                      {kActionAlarmOut, 4, 64}, {kActionBuzzer, 18, 644}, {kActionBit9, 19, 648},
                                      {kActionSnapshot, 11, 620}};
inline constexpr size_t kRecordMask = 40;    // u32, bit c = channel c records
inline constexpr size_t kRecordLatch = 52;   // u32 seconds
inline constexpr size_t kAlarmOutMask = 56;  // u32, bit k = output k
inline constexpr size_t kAlarmLatch = 68;    // u32 seconds
inline constexpr size_t kPtz = 84;           // 32 x (i32 type, i32 value)
inline constexpr size_t kTourMask = 600;
inline constexpr size_t kSnapshotMask = 612;
inline constexpr size_t kEventLatch = 664;
}  // namespace handler

// The per-entry records of devices of types 28 and 31: configurations 57 (local alarm
// inputs) and 58 (network alarm inputs), 59 (motion detection), 60 (video loss) and 61
// (blind detection), 32 entries each. An entry's linkage area is 956 bytes: the 548-byte
// event linkage (the page form: 32 channels) and 408 reserved bytes.
namespace entries {
inline constexpr uint16_t kLocalInputs = 57, kNetInputs = 58, kMotion = 59, kLoss = 60, kBlind = 61;
inline constexpr int kCount = 32;
inline constexpr size_t kInputEntry = 2136;   // u8 sensor at 0, u8 enable at 1
inline constexpr size_t kInputSchedule = 4;
inline constexpr size_t kInputLinkage = 1180;
inline constexpr size_t kMotionEntry = 3164;  // u8 enable at 0, i16 sensitivity at 2, i16 rows 4, cols 6
inline constexpr size_t kMotionRegion = 8;
inline constexpr size_t kMotionSchedule = 1032;
inline constexpr size_t kMotionLinkage = 2208;
inline constexpr size_t kDetectEntry = 2136;  // u8 enable at 0, u8 sensitivity at 1 (blind)
inline constexpr size_t kDetectSchedule = 4;
inline constexpr size_t kDetectLinkage = 1180;
inline constexpr size_t kLinkageArea = 956;
// The event linkage (32 channels).
inline constexpr size_t kMask = 0, kFlags = 4, kAlarmOut = 8, kAlarmLatch = 40, kRecord = 44, kRecordLatch = 76,
                        kSnapshot = 80, kTour = 112, kPtz = 144, kEventLatch = 400;
}  // namespace entries

// The abnormity records of devices of types 28 and 31, kept as they are sent: 62 the disk
// abnormities (three entries of the input entry's shape: no disk, low disk space with its
// lower limit in byte 1, disk error), 63 the network error (u8 enable, the 956-byte linkage
// area at 4).
namespace abnormity {
inline constexpr uint16_t kDisk = 62, kNet = 63;
inline constexpr size_t kDiskSize = 6408, kNetSize = 960;
inline constexpr size_t kEntry = 2136;
inline constexpr size_t kNoDisk = 0, kLowDisk = 2136, kDiskError = 4272;
inline constexpr size_t kEnable = 0, kLowerLimit = 1, kSchedule = 4, kLinkage = 1180;
inline constexpr size_t kNetLinkage = 4;
}  // namespace abnormity

// The IP conflict (configuration 55): u32 enable, then the 240-byte linkage at 4.
namespace ipconflict {
inline constexpr uint16_t kConfig = 55;
inline constexpr size_t kSize = 1544;
inline constexpr size_t kEnable = 0, kLinkage = 4;
}  // namespace ipconflict

// The alarm centre the device reports to (configuration 34).
namespace center {
inline constexpr uint16_t kConfig = 34;
inline constexpr size_t kSize = 1232;
inline constexpr size_t kEnable = 0;         // u8
inline constexpr size_t kHostPort = 2;       // u16
inline constexpr size_t kHostIp = 4;         // 16 bytes, dotted text, NUL-terminated
inline constexpr size_t kTimeSupported = 20; // u32, non-zero: the report day and hour are used
inline constexpr size_t kReportDay = 24;     // i32: 0 never, 1 every day, 2..8 Sunday..Saturday
inline constexpr size_t kReportHour = 28;    // i32: 0..23
}  // namespace center


}  // namespace alarm

}  // namespace tavix::devproto::layout
