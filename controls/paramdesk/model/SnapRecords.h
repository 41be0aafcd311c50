#pragma once
// The snapshot page record (page commands 60 and 61 share it): the web upload settings,
// one snapshot entry a channel and what each channel can do. Packed, little-endian.
#include <cstddef>
#include <cstdint>

#include "controls/paramdesk/model/EncodeRecords.h"

namespace tavix::paramdesk {

#pragma pack(push, 1)

// Config command 14: uploads of snapshots to a web server.
struct SnapWebBlock {
  uint32_t reserved0;
  int32_t webEnable;
  int32_t snapIntervalSec;
  char hostIp[16];
  uint16_t hostPort;
  uint16_t reserved30;
  int32_t msgIntervalSec;
  char stateUrl[128];
  char imageUrl[128];
  char deviceNo[48];
  uint32_t reserved340;
};
static_assert(sizeof(SnapWebBlock) == 344);
static_assert(offsetof(SnapWebBlock, hostPort) == 28);
static_assert(offsetof(SnapWebBlock, msgIntervalSec) == 32);
static_assert(offsetof(SnapWebBlock, imageUrl) == 164);
static_assert(offsetof(SnapWebBlock, deviceNo) == 292);

struct SnapEntry {
  uint32_t reserved0;
  uint8_t timingEnable;  // 0 or 1; another value is kept and not edited
  uint8_t reserved5;
  int16_t intervalSec;
  StreamFormat timing;
  StreamFormat spring;
};
static_assert(sizeof(SnapEntry) == 56);
static_assert(offsetof(SnapEntry, timing) == 8);
static_assert(offsetof(SnapEntry, spring) == 32);

struct SnapCapEntry {
  uint32_t reserved0;
  uint32_t resolutionMask;
  int32_t frameRateCount;
  int8_t frameRates[128];  // > 0: sheets a second; < 0: one sheet every -v seconds
  int32_t modeCount;
  uint8_t modes[16];  // 0 timing, 1 spring
  int32_t formatCount;
  uint8_t formats[16];  // 0 BMP, 1 JPG
  int32_t qualityCount;
  int8_t qualities[160];
};
static_assert(sizeof(SnapCapEntry) == 344);
static_assert(offsetof(SnapCapEntry, modeCount) == 140);
static_assert(offsetof(SnapCapEntry, formatCount) == 160);
static_assert(offsetof(SnapCapEntry, qualityCount) == 180);

struct SnapPageRecord {
  uint32_t reserved0;
  uint8_t deviceType;
  uint8_t alarmOutCount;
  uint8_t alarmInCount;
  uint8_t videoInCount;
  uint8_t capabilitySummary[280];  // byte 12 of it (record byte 20): bit 4 = snapshots
  int32_t webValid;
  SnapWebBlock web;
  int32_t snapValid;
  SnapEntry snap[32];
  uint32_t reserved2432;
  SnapCapEntry snapCaps[32];
};
static_assert(sizeof(SnapPageRecord) == 13444);
static_assert(offsetof(SnapPageRecord, webValid) == 288);
static_assert(offsetof(SnapPageRecord, web) == 292);
static_assert(offsetof(SnapPageRecord, snapValid) == 636);
static_assert(offsetof(SnapPageRecord, snap) == 640);
static_assert(offsetof(SnapPageRecord, snapCaps) == 2436);
inline constexpr size_t kSnapAbilityByte = 20;

#pragma pack(pop)

}  // namespace tavix::paramdesk
