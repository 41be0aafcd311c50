#pragma once
// The disk pages' records: the disk page record (page command 7) with the device's disk
// state, the disk operation, the recorded span, the damage levels and the S.M.A.R.T.
// answer of one disk. Packed, little-endian as the host hands them over.
#include <cstddef>
#include <cstdint>

namespace tavix::paramdesk {

#pragma pack(push, 1)

struct DiskPartitionEntry {
  uint32_t totalMB;
  uint32_t freeMB;
  uint8_t state;  // 0 sleeping, 1 running, 2 error
  uint8_t diskNumber;
  uint8_t partitionNumber;
  uint8_t diskKind;  // 0 local, else network
};
static_assert(sizeof(DiskPartitionEntry) == 12);
static_assert(offsetof(DiskPartitionEntry, state) == 8);
static_assert(offsetof(DiskPartitionEntry, diskKind) == 11);

inline constexpr int kDiskBlockEntries = 256;

struct DiskBlock {
  uint32_t partitionCount;
  DiskPartitionEntry partitions[kDiskBlockEntries];
};
static_assert(sizeof(DiskBlock) == 3076);

// Config command 100: block 0 the hard disks, block 1 the SD cards.
struct DiskStateRecord {
  DiskBlock blocks[2];
};
static_assert(sizeof(DiskStateRecord) == 6152);
static_assert(offsetof(DiskStateRecord, blocks[1]) == 3076);

// Page command 7.
struct HddPageRecord {
  uint8_t reserved0[4];
  uint8_t deviceType;
  uint8_t snapshotCapable;
  uint8_t reserved6[2];
  int32_t protocolLevel;
  int32_t functionTable[512];
  DiskStateRecord diskState;
};
static_assert(sizeof(HddPageRecord) == 8212);
static_assert(offsetof(HddPageRecord, deviceType) == 4);
static_assert(offsetof(HddPageRecord, snapshotCapable) == 5);
static_assert(offsetof(HddPageRecord, protocolLevel) == 8);
static_assert(offsetof(HddPageRecord, functionTable) == 12);
static_assert(offsetof(HddPageRecord, diskState) == 2060);

// Config command 105 (page command 48), saved with the block as channel.
struct DiskControlRecord {
  uint32_t reserved0;
  uint32_t entryIndex;
  uint32_t operation;  // 0 clear data .. 5 set as snapshot
};
static_assert(sizeof(DiskControlRecord) == 12);

struct DiskTime {
  int32_t year, month, day, hour, minute, second;
};
static_assert(sizeof(DiskTime) == 24);

// Config command 211 (page command 67): the span of the recordings.
struct DiskRecordTimeRecord {
  DiskTime timeFrom;
  DiskTime timeTo;
  uint8_t reserved48[128];
};
static_assert(sizeof(DiskRecordTimeRecord) == 176);

// Config command 136: one damage level a disk number.
struct DiskDamageRecord {
  uint8_t damageLevel[144];
};
static_assert(sizeof(DiskDamageRecord) == 144);

inline constexpr int kSmartMaxAttributes = 30;

struct SmartAttribute {
  uint8_t attributeId;
  uint8_t currentValue;
  uint8_t worstValue;
  uint8_t thresholdValue;
  char description[72];
  int32_t statusCode;  // 1 poor
  uint8_t reserved80[128];
};
static_assert(sizeof(SmartAttribute) == 208);
static_assert(offsetof(SmartAttribute, statusCode) == 76);

// Config command 470: the request in diskOrdinal, the answer in the rest.
struct SmartInfoRecord {
  int32_t diskOrdinal;
  uint8_t reserved4[4];
  char modelText[32];
  char serialText[68];
  int32_t attributeCount;
  uint8_t reserved112[8];
  int32_t healthCode;
  uint8_t reserved124[132];
  SmartAttribute attributes[kSmartMaxAttributes];
};
static_assert(sizeof(SmartInfoRecord) == 6496);
static_assert(offsetof(SmartInfoRecord, modelText) == 8);
static_assert(offsetof(SmartInfoRecord, serialText) == 40);
static_assert(offsetof(SmartInfoRecord, attributeCount) == 108);
static_assert(offsetof(SmartInfoRecord, healthCode) == 120);
static_assert(offsetof(SmartInfoRecord, attributes) == 256);

#pragma pack(pop)

}  // namespace tavix::paramdesk
