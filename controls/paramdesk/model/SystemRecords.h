#pragma once
// The device's base records and the general, version and time page records built from
// them. Packed, little-endian as the host hands them over.
#include <cstddef>
#include <cstdint>

namespace tavix::paramdesk {

#pragma pack(push, 1)

// Config command 1: the device's system attributes.
struct SystemAttrRecord {
  uint32_t firstWord;
  uint8_t reserved4[96];
  char serialNumber[48];
  uint8_t deviceType;
  char deviceTypeText[32];
  uint8_t videoInCount;
  uint8_t audioInCount;
  uint8_t extra183[3];
  uint8_t alarmInCount;
  uint8_t alarmOutCount;
  uint8_t netPortCount;
  uint8_t extra189[2];
  uint8_t rs232Count;
  uint8_t parallelPortCount;
  uint8_t extra193[3];
  uint8_t reserved196;
  uint8_t extra197;
  uint8_t hddFullAction;
  uint8_t packDurationMin;
  uint8_t dstEnable;
  uint8_t reserved201;
  uint16_t deviceNumber;
  uint8_t videoStandard;
  uint8_t dateFormat;
  uint8_t dateSeparator;
  uint8_t timeFormat;
  uint8_t languageId;
  uint8_t reserved209[3];
};
static_assert(sizeof(SystemAttrRecord) == 212);
static_assert(offsetof(SystemAttrRecord, serialNumber) == 100);
static_assert(offsetof(SystemAttrRecord, deviceType) == 148);
static_assert(offsetof(SystemAttrRecord, videoInCount) == 181);
static_assert(offsetof(SystemAttrRecord, alarmInCount) == 186);
static_assert(offsetof(SystemAttrRecord, netPortCount) == 188);
static_assert(offsetof(SystemAttrRecord, rs232Count) == 191);
static_assert(offsetof(SystemAttrRecord, extra197) == 197);
static_assert(offsetof(SystemAttrRecord, hddFullAction) == 198);
static_assert(offsetof(SystemAttrRecord, deviceNumber) == 202);
static_assert(offsetof(SystemAttrRecord, videoStandard) == 204);
static_assert(offsetof(SystemAttrRecord, dateFormat) == 205);
static_assert(offsetof(SystemAttrRecord, languageId) == 208);

// Config command 202: what the device's encoder can do. Bytes not named are carried.
struct CapabilitySummary {
  uint32_t videoStandardMask;  // bit 0 PAL, bit 1 NTSC
  uint32_t resolutionMask;     // main-stream resolution codes 0..16
  uint32_t compressionMask;
  uint32_t encodeCapFlags;  // bit 4: snapshots
  uint32_t extraResolutionMasks[17];
  uint8_t reserved84[60];
  int32_t encodePowerBudget;  // 0: no limit
  uint16_t powerGroupSize;
  uint16_t powerSharingMode;
  uint8_t maxFpsByResolution[17];
  uint8_t reserved169[15];
  uint8_t dspMode;
  uint8_t reserved185[95];
};
static_assert(sizeof(CapabilitySummary) == 280);
static_assert(offsetof(CapabilitySummary, encodeCapFlags) == 12);
static_assert(offsetof(CapabilitySummary, extraResolutionMasks) == 16);
static_assert(offsetof(CapabilitySummary, encodePowerBudget) == 144);
static_assert(offsetof(CapabilitySummary, maxFpsByResolution) == 152);
static_assert(offsetof(CapabilitySummary, dspMode) == 184);

// The device facts every page-record build recomputes (owned by the cache).
struct DeviceSummary {
  uint8_t deviceType;
  uint8_t alarmOutCount;
  uint8_t alarmInCount;
  uint8_t videoInCount;
  uint8_t audioInCount;
  uint8_t four;  // always 4
  uint8_t netPortCount;
  uint8_t videoStandard;
  int32_t protocolLevel;
  CapabilitySummary capabilitySummary;  // partial copy, see CopyCapabilityFields
  uint8_t reserved292[3052];
};
static_assert(sizeof(DeviceSummary) == 3344);
static_assert(offsetof(DeviceSummary, protocolLevel) == 8);
static_assert(offsetof(DeviceSummary, capabilitySummary) == 12);

// Config command 8 / page command 16: the device's local clock.
struct DeviceTimeRecord {
  int32_t year, month, day, hour, minute, second;
};
static_assert(sizeof(DeviceTimeRecord) == 24);

// One daylight-saving rule of DstRecord.
struct DstRule {
  int32_t year;
  int32_t month;
  int32_t hour;
  int32_t minute;
  int32_t weekOfMonth;  // 0 for a date rule; 1..4 or -1 (last) for a week-day rule
  int32_t dayOrWeekDay;
  uint8_t reserved24[32];
};
static_assert(sizeof(DstRule) == 56);

// Config command 33 / page command 17.
struct DstRecord {
  uint32_t reserved0;
  int32_t dstMode;  // 0 by date, 1 by week day
  DstRule dstStart;
  DstRule dstEnd;
  uint8_t reserved120[64];
};
static_assert(sizeof(DstRecord) == 184);
static_assert(offsetof(DstRecord, dstStart) == 8);
static_assert(offsetof(DstRecord, dstEnd) == 64);

// Page command 15: the general page's record.
struct GeneralPageRecord {
  uint8_t reserved0[4];
  uint8_t deviceType;
  uint8_t reserved5[7];
  DeviceTimeRecord deviceTime;  // page command 16
  uint8_t dstEnable;
  uint8_t dateFormat;
  uint8_t dateSeparator;
  uint8_t timeFormat;
  uint8_t languageId;
  uint8_t hddFullAction;
  uint8_t packDurationMin;
  uint8_t reserved43;
  uint16_t deviceNumber;
  uint8_t videoStandard;
  uint8_t reserved47[5];
  CapabilitySummary capabilitySummary;
  uint8_t reserved332[4];
  DstRecord dstRule;  // page command 17
};
static_assert(sizeof(GeneralPageRecord) == 520);
static_assert(offsetof(GeneralPageRecord, deviceTime) == 12);
static_assert(offsetof(GeneralPageRecord, dstEnable) == 36);
static_assert(offsetof(GeneralPageRecord, packDurationMin) == 42);
static_assert(offsetof(GeneralPageRecord, deviceNumber) == 44);
static_assert(offsetof(GeneralPageRecord, videoStandard) == 46);
static_assert(offsetof(GeneralPageRecord, capabilitySummary) == 52);
static_assert(offsetof(GeneralPageRecord, dstRule) == 336);

// Config command 203 / page command 18.
struct LanguageListRecord {
  uint32_t languageCount;
  uint8_t languageIds[252];
};
static_assert(sizeof(LanguageListRecord) == 256);

// Config command 74 / page command 27: the device ID text in its first 64 bytes.
struct DvrIdRecord {
  char dvrIdText[64];
  uint8_t reserved64[192];
};
static_assert(sizeof(DvrIdRecord) == 256);

// Config command 201: software version text and build date.
struct VersionInfoRecord {
  uint8_t reserved0[88];
  char softwareVersion[128];
  uint32_t buildDate;  // year << 16 | month << 8 | day
  uint8_t reserved220[784];
};
static_assert(sizeof(VersionInfoRecord) == 1004);
static_assert(offsetof(VersionInfoRecord, buildDate) == 216);

// Page command 6: the device's identity (read only). Callers give 1212 bytes.
struct VersionPageRecord {
  uint32_t firstWord;
  char serialNumber[48];
  uint8_t deviceType;
  char deviceTypeText[32];
  char manufacturer[48];
  uint8_t videoInCount;
  uint8_t videoOutCount;
  uint8_t audioInCount;
  uint8_t audioOutCount;
  uint8_t alarmInCount;
  uint8_t alarmOutCount;
  uint8_t extra139[2];  // system bytes 183, 184
  uint8_t extra141[2];  // 194, 195
  uint8_t netPortCount;
  uint8_t extra144;  // 189
  uint8_t rs232Count;
  uint8_t parallelPortCount;
  uint8_t extra147;  // 190
  uint8_t extra148;  // 193
  uint8_t extra149;  // 185
  uint8_t extra150;  // 197
  uint8_t reserved151;
  VersionInfoRecord versionInfo;
};
static_assert(sizeof(VersionPageRecord) == 1156);
static_assert(offsetof(VersionPageRecord, deviceType) == 52);
static_assert(offsetof(VersionPageRecord, manufacturer) == 85);
static_assert(offsetof(VersionPageRecord, videoInCount) == 133);
static_assert(offsetof(VersionPageRecord, netPortCount) == 143);
static_assert(offsetof(VersionPageRecord, rs232Count) == 145);
static_assert(offsetof(VersionPageRecord, versionInfo) == 152);
constexpr size_t kVersionPageBuffer = 1212;

// Page command 3, built from config command 207.
struct InfraredCountRecord {
  uint32_t infraredPresent;
  uint32_t infraredInCount;
  uint32_t infraredOutCount;
};
static_assert(sizeof(InfraredCountRecord) == 12);

#pragma pack(pop)

}  // namespace tavix::paramdesk
