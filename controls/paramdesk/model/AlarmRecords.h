#pragma once
// The alarm pages' record: one block per input, channel or abnormity of each event type,
// with what the event triggers. Packed, little-endian.
#include <cstddef>
#include <cstdint>

namespace tavix::paramdesk {

#pragma pack(push, 1)

// Action bits of EventLinkage::actionMask / actionFlags.
enum AlarmAction : uint32_t {
  kActionUploadCenter = 1u << 0,
  kActionRecord = 1u << 1,
  kActionPtz = 1u << 2,
  kActionMail = 1u << 3,
  kActionTour = 1u << 4,
  kActionLocalTip = 1u << 5,
  kActionAlarmOut = 1u << 6,
  kActionBuzzer = 1u << 8,
  kActionBit9 = 1u << 9,  // no control on the pages: carried as the device sent it
  kActionSnapshot = 1u << 10,
};

struct PtzLinkPair {
  int32_t type;
  int32_t value;
};

// What one event triggers (32 channels).
struct EventLinkage {
  uint32_t actionMask;
  uint32_t actionFlags;
  uint8_t alarmOut[32];
  uint32_t alarmLatchSec;
  uint8_t recordChannel[32];
  uint32_t recordLatchSec;
  uint8_t snapChannel[32];
  uint8_t tourChannel[32];
  PtzLinkPair ptzLink[32];
  uint32_t eventLatchSec;
  uint8_t wirelessOut[32];
  uint8_t uploadToNet;
  uint8_t smsEnable;
  uint8_t snapshotTimes;
  uint8_t matrixEnable;
  uint32_t matrixOutMask;
  uint8_t extraFlag;
  uint8_t reserved445[103];
};
static_assert(sizeof(EventLinkage) == 548);
static_assert(offsetof(EventLinkage, alarmLatchSec) == 40);
static_assert(offsetof(EventLinkage, recordChannel) == 44);
static_assert(offsetof(EventLinkage, snapChannel) == 80);
static_assert(offsetof(EventLinkage, tourChannel) == 112);
static_assert(offsetof(EventLinkage, ptzLink) == 144);
static_assert(offsetof(EventLinkage, eventLatchSec) == 400);
static_assert(offsetof(EventLinkage, uploadToNet) == 436);
static_assert(offsetof(EventLinkage, matrixOutMask) == 440);
static_assert(offsetof(EventLinkage, extraFlag) == 444);

constexpr size_t kScheduleSize = 1176;  // 7 days x 6 sections x 28 bytes

// One input, channel or abnormity of one event type.
struct AlarmEventBlock {
  uint8_t schedule[kScheduleSize];
  EventLinkage linkage;
  uint8_t enable;
  uint8_t sensorType;
  uint8_t reserved1726[2];
  uint32_t staticLatchSec;
  uint8_t lowerLimitPct;
  uint8_t reserved1733[3];
  int32_t volumeLow;
  int32_t volumeHigh;
  int16_t regionRows;
  int16_t regionCols;
  uint8_t region[32 * 32];
  uint32_t reserved2772;
};
static_assert(sizeof(AlarmEventBlock) == 2776);
static_assert(offsetof(AlarmEventBlock, linkage) == 1176);
static_assert(offsetof(AlarmEventBlock, enable) == 1724);
static_assert(offsetof(AlarmEventBlock, staticLatchSec) == 1728);
static_assert(offsetof(AlarmEventBlock, lowerLimitPct) == 1732);
static_assert(offsetof(AlarmEventBlock, volumeLow) == 1736);
static_assert(offsetof(AlarmEventBlock, regionRows) == 1744);
static_assert(offsetof(AlarmEventBlock, region) == 1748);

// One input, output or remote control of a wireless alarm box: the name, then the address
// (at most 12 bytes used).
struct WirelessEntry {
  char name[64];
  char address[64];
  uint8_t reserved128[32];
  int32_t words[4];  // words[2]: effect time 0..3000
};
static_assert(sizeof(WirelessEntry) == 176);
static_assert(offsetof(WirelessEntry, address) == 64);
static_assert(offsetof(WirelessEntry, words) == 160);

struct WirelessTable {
  int32_t inCount;
  int32_t outCount;
  int32_t remoteCount;
  WirelessEntry entries[64];  // 0..31 inputs, 32..47 outputs, 48..63 remote controls
};
static_assert(sizeof(WirelessTable) == 11276);
static_assert(offsetof(WirelessTable, entries) == 12);
constexpr int kWirelessOutFirst = 32, kWirelessRemoteFirst = 48;

// Abnormity block numbers.
enum AbnormityBlock { kNoDisk = 0, kDiskError = 1, kLowDisk = 2, kNetError = 3, kIpConflict = 4, kMacConflict = 5 };

// Page commands 42, 43, 44, 68, 69, 79..84 (and 85 for staticDetect alone).
struct AlarmPageRecord {
  uint32_t reserved0;
  uint32_t protocolLevel;
  uint8_t deviceType;
  uint8_t alarmInCount;
  uint8_t videoChannelCount;
  uint8_t alarmOutCount;
  uint8_t audioChannelCount;
  uint8_t reserved13[3];
  uint32_t snapshotSupported;
  int32_t functionTable[512];
  AlarmEventBlock localAlarmIn[32];
  int32_t abnormityValid;
  AlarmEventBlock abnormity[32];
  int32_t reserved179736;
  AlarmEventBlock netAlarmIn[32];
  int32_t wirelessValid;
  int32_t wirelessInCount;
  int32_t wirelessOutCount;
  AlarmEventBlock wirelessAlarmIn[32];
  int32_t remoteCount;
  WirelessTable wirelessTable;
  int32_t audioValid;
  AlarmEventBlock audioAlarm[32];
  AlarmEventBlock motionDetect[32];
  AlarmEventBlock videoLoss[32];
  AlarmEventBlock blindDetect[32];
  AlarmEventBlock staticDetect[32];
};
static_assert(sizeof(AlarmPageRecord) == 812860);
static_assert(offsetof(AlarmPageRecord, functionTable) == 20);
static_assert(offsetof(AlarmPageRecord, localAlarmIn) == 2068);
static_assert(offsetof(AlarmPageRecord, abnormityValid) == 90900);
static_assert(offsetof(AlarmPageRecord, abnormity) == 90904);
static_assert(offsetof(AlarmPageRecord, netAlarmIn) == 179740);
static_assert(offsetof(AlarmPageRecord, wirelessInCount) == 268576);
static_assert(offsetof(AlarmPageRecord, wirelessAlarmIn) == 268584);
static_assert(offsetof(AlarmPageRecord, remoteCount) == 357416);
static_assert(offsetof(AlarmPageRecord, wirelessTable) == 357420);
static_assert(offsetof(AlarmPageRecord, audioValid) == 368696);
static_assert(offsetof(AlarmPageRecord, audioAlarm) == 368700);
static_assert(offsetof(AlarmPageRecord, motionDetect) == 457532);
static_assert(offsetof(AlarmPageRecord, videoLoss) == 546364);
static_assert(offsetof(AlarmPageRecord, blindDetect) == 635196);
static_assert(offsetof(AlarmPageRecord, staticDetect) == 724028);

// One abnormity event of the records sent raw (page command 75, 76): its enable, the
// low-space limit, a schedule and a 956-byte linkage area whose first 548 bytes are an
// EventLinkage; the page edits none of the rest.
struct AbnormityEntry {
  uint8_t enable;
  uint8_t lowerLimitPct;
  uint8_t reserved2[2];
  uint8_t schedule[kScheduleSize];
  EventLinkage linkage;
  uint8_t reserved1728[408];
};
static_assert(sizeof(AbnormityEntry) == 2136);
static_assert(offsetof(AbnormityEntry, schedule) == 4);
static_assert(offsetof(AbnormityEntry, linkage) == 1180);

// Page command 75: no disk, low disk space, disk error.
struct DiskAbnormityRecord {
  AbnormityEntry entries[3];
};
static_assert(sizeof(DiskAbnormityRecord) == 6408);

// Page command 76: the network error.
struct NetAbnormityRecord {
  uint8_t enable;
  uint8_t reserved1[3];
  EventLinkage linkage;
  uint8_t reserved552[408];
};
static_assert(sizeof(NetAbnormityRecord) == 960);
static_assert(offsetof(NetAbnormityRecord, linkage) == 4);

// Page command 34: the alarm centre the device reports to.
struct AlarmCenterPageRecord {
  uint32_t reserved0;
  uint8_t deviceType;
  uint8_t reserved5[3];
  uint8_t enable;
  uint8_t reserved9;
  uint16_t hostPort;
  char hostIp[16];
  uint32_t timeSupported;
  int32_t reportDay;   // 0 never, 1 every day, 2..8 Sunday..Saturday
  int32_t reportHour;  // 0..23
  uint8_t reserved40[1200];
};
static_assert(sizeof(AlarmCenterPageRecord) == 1240);
static_assert(offsetof(AlarmCenterPageRecord, enable) == 8);
static_assert(offsetof(AlarmCenterPageRecord, hostPort) == 10);
static_assert(offsetof(AlarmCenterPageRecord, hostIp) == 12);
static_assert(offsetof(AlarmCenterPageRecord, timeSupported) == 28);
static_assert(offsetof(AlarmCenterPageRecord, reportDay) == 32);
static_assert(offsetof(AlarmCenterPageRecord, reportHour) == 36);

#pragma pack(pop)

}  // namespace tavix::paramdesk
