#pragma once
// Layouts of the records of the named configurations (docs/webjson.md). Words are 32-bit
// little-endian; texts UTF-8, NUL-terminated and zero-padded; bytes not named here are
// carried as they are. The field tables of WebJsonTables.cpp are built from these.
#include <cstddef>
#include <cstdint>

namespace tavix::webjson::records {

#define TAVIX_PACKED __attribute__((packed))

// Alarm actions of an event (carried whole).
inline constexpr size_t kHandlerBytes = 696;
// 7 days x 6 sections of 28 bytes (flags, start hour, minute, second, end hour, minute, second).
inline constexpr size_t kScheduleBytes = 1176;

struct TAVIX_PACKED AlarmRecord {  // "Alarm" and "NetAlarm"
  uint32_t channel;  // channel + 1, written by the host
  uint32_t enable;
  uint8_t reserved8[36];
  uint32_t sensorType;
  uint8_t handler[kHandlerBytes];
  uint8_t schedule[kScheduleBytes];
};
static_assert(sizeof(AlarmRecord) == 1920 && offsetof(AlarmRecord, handler) == 48 &&
              offsetof(AlarmRecord, schedule) == 744);

struct TAVIX_PACKED MotionDetectRecord {
  uint32_t channel;
  uint32_t enable;
  uint32_t sensitivity;
  uint32_t regionRows;
  uint32_t regionColumns;
  uint8_t region[32 * 32];
  uint8_t handler[kHandlerBytes];
  uint8_t schedule[kScheduleBytes];
};
static_assert(sizeof(MotionDetectRecord) == 2916 && offsetof(MotionDetectRecord, handler) == 1044 &&
              offsetof(MotionDetectRecord, schedule) == 1740);

struct TAVIX_PACKED LossDetectRecord {
  uint32_t channel;
  uint32_t enable;
  uint8_t handler[kHandlerBytes];
  uint8_t schedule[kScheduleBytes];
};
static_assert(sizeof(LossDetectRecord) == 1880 && offsetof(LossDetectRecord, schedule) == 704);

struct TAVIX_PACKED BlindDetectRecord {
  uint32_t channel;
  uint32_t enable;
  uint32_t level;
  uint8_t handler[kHandlerBytes];
  uint8_t schedule[kScheduleBytes];
};
static_assert(sizeof(BlindDetectRecord) == 1884 && offsetof(BlindDetectRecord, schedule) == 708);

struct TAVIX_PACKED SnapInfoRecord {
  uint32_t capability;
  uint32_t resolutionCount;
  uint32_t resolutions[256];
  uint32_t frameRateCount;
  uint32_t frameRates[1024];
  uint32_t qualityCount;
  uint32_t qualities[32];
  uint32_t modeMask;    // bit 0 timed, bit 1 triggered snapshots
  uint32_t formatMask;  // bit 0 BMP, bit 1 JPG
};
static_assert(sizeof(SnapInfoRecord) == 5272 && offsetof(SnapInfoRecord, frameRates) == 1036 &&
              offsetof(SnapInfoRecord, modeMask) == 5264);

// The device's own storage record of a per-channel device (not the page's record): words
// at 0, 4 and 8, texts at 12, 272, 336 and 400, the port at 268, then the schedule items
// of 32 channels x 7 days x 2 periods, each a flags word (bit 0 regular, bit 1 motion
// detect, bit 2 alarm) and six time words: start hour, minute, second, end hour, minute,
// second.
inline constexpr size_t kNasChannels = 32;
inline constexpr size_t kNasScheduleItems = kNasChannels * 7 * 2;
inline constexpr size_t kNasItemWords = 7;
struct TAVIX_PACKED NasRecord {
  int32_t enable;
  int32_t hideFileControls;  // non-zero: no file size, schedule or channel controls
  int32_t protocol;          // 0 FTP, 1 SMB, 2 NFS
  char hostIp[16];
  uint8_t reserved28[240];
  uint32_t port;
  char userName[64];
  char password[64];
  char remotePath[240];
  uint8_t reserved640[16];
  int32_t fileSizeMb;
  int32_t reserved660;
  uint32_t schedules[kNasScheduleItems * kNasItemWords];  // item n = (channel x 7 + day) x 2 + period
  uint8_t reserved13208[12544];
};
static_assert(sizeof(NasRecord) == 25752 && offsetof(NasRecord, hostIp) == 12 && offsetof(NasRecord, port) == 268 &&
              offsetof(NasRecord, userName) == 272 && offsetof(NasRecord, password) == 336 &&
              offsetof(NasRecord, remotePath) == 400 && offsetof(NasRecord, fileSizeMb) == 656 &&
              offsetof(NasRecord, schedules) == 664);

struct TAVIX_PACKED WaterMarkRecord {
  uint32_t channel;
  uint32_t enable;
  uint32_t streamType;
  uint32_t markType;
  char text[128];
  uint8_t reserved144[3968];
};
static_assert(sizeof(WaterMarkRecord) == 4112);

struct TAVIX_PACKED PtzRecord {
  uint32_t reserved0;
  uint32_t channel;  // channel + 1, written by the host
  char protocols[100][32];
  uint32_t protocolIndex;
  uint32_t address;
  uint8_t dataBits;
  uint8_t stopBits;
  uint8_t parity;
  uint8_t baudCode;
  uint32_t matrixId;
  uint32_t ptzType;
  uint32_t reserved3228;
};
static_assert(sizeof(PtzRecord) == 3232 && offsetof(PtzRecord, protocolIndex) == 3208);

struct TAVIX_PACKED RecordPlanRecord {  // "Record"
  uint32_t channel;
  uint8_t schedule[kScheduleBytes];
  uint32_t preRecord;
  uint32_t redundancy;
  uint32_t streamType;
};
static_assert(sizeof(RecordPlanRecord) == 1192 && offsetof(RecordPlanRecord, preRecord) == 1180);

struct TAVIX_PACKED VideoFormat {  // 68 bytes
  uint32_t reserved0;
  uint32_t videoEnable;
  uint8_t reserved8[12];
  uint32_t compression;
  uint32_t width;
  uint32_t height;
  uint32_t bitRateControl;
  uint32_t bitRate;
  uint32_t frameRate;
  uint32_t iFrameInterval;
  uint32_t quality;
  uint32_t reserved52;
  uint32_t audioEnable;
  uint32_t audioEdit;
  uint32_t timedSnapshot;  // snapshot formats only
};
static_assert(sizeof(VideoFormat) == 68 && offsetof(VideoFormat, frameRate) == 40);

struct TAVIX_PACKED CoverArea {  // 48 bytes
  uint32_t rect[4];    // left, top, right, bottom
  uint32_t colour[4];  // most significant component first
  uint32_t type;
  uint32_t encodeBlend;
  uint32_t previewBlend;
  uint32_t reserved44;
};
static_assert(sizeof(CoverArea) == 48);

struct TAVIX_PACKED TitleBlock {  // 52 bytes
  uint32_t colour1[4];
  uint32_t colour2[4];
  uint32_t rect[4];
  uint32_t show;
};
static_assert(sizeof(TitleBlock) == 52);

struct TAVIX_PACKED EncodeRecord {
  uint32_t channel;
  char channelName[32];
  uint8_t reserved36[4];
  VideoFormat mainFormat[3];
  VideoFormat extraFormat[3];
  VideoFormat snapFormat[2];
  uint8_t reserved584[68];
  uint32_t blendCapability;
  uint32_t blendMask;
  uint32_t coverCount;
  uint32_t coverActive;
  uint8_t reserved668[4];
  CoverArea cover[16];
  TitleBlock channelTitle;
  uint8_t reserved1492[4];
  TitleBlock timeTitle;
  uint32_t picture[6];  // brightness, contrast, saturation, hue, gain, gainEnable
};
static_assert(sizeof(EncodeRecord) == 1572 && offsetof(EncodeRecord, mainFormat) == 40 &&
              offsetof(EncodeRecord, extraFormat) == 244 && offsetof(EncodeRecord, snapFormat) == 448 &&
              offsetof(EncodeRecord, blendCapability) == 652 && offsetof(EncodeRecord, cover) == 672 &&
              offsetof(EncodeRecord, channelTitle) == 1440 && offsetof(EncodeRecord, timeTitle) == 1496 &&
              offsetof(EncodeRecord, picture) == 1548);

struct TAVIX_PACKED DspEncodeCapRecord {
  uint32_t videoStandardMask;
  uint32_t resolutionMask;
  uint32_t compressionMask;
  uint32_t encodeCapFlags;
  uint32_t extraResolutionMasks[17];
  uint8_t reserved84[60];
  int32_t encodePowerBudget;
  uint16_t powerGroupSize;
  uint16_t powerSharingMode;
  uint8_t maxFpsByResolution[17];
  uint8_t reserved169[15];
  uint8_t dspMode;
  uint8_t reserved185[67];
  uint8_t audioChannels;  // byte 182 of "SystemAttr", copied by the host
  uint8_t reserved253[27];
};
static_assert(sizeof(DspEncodeCapRecord) == 280 && offsetof(DspEncodeCapRecord, encodePowerBudget) == 144 &&
              offsetof(DspEncodeCapRecord, dspMode) == 184 && offsetof(DspEncodeCapRecord, audioChannels) == 252);

struct TAVIX_PACKED SystemAttrRecord {
  uint32_t firstWord;
  uint8_t reserved4[96];
  char serialNumber[48];
  uint8_t deviceTypeNumber;
  char deviceType[32];
  uint8_t videoChannels;
  uint8_t audioChannels;
  uint8_t reserved183[3];
  uint8_t alarmInputs;
  uint8_t alarmOutputs;
  uint8_t netPorts;
  uint8_t reserved189[2];
  uint8_t serialPorts;
  uint8_t reserved192[12];
  uint8_t videoStandard;  // 0 PAL, 1 NTSC
  uint8_t reserved205[7];
};
static_assert(sizeof(SystemAttrRecord) == 212 && offsetof(SystemAttrRecord, deviceTypeNumber) == 148 &&
              offsetof(SystemAttrRecord, videoChannels) == 181 && offsetof(SystemAttrRecord, alarmOutputs) == 187 &&
              offsetof(SystemAttrRecord, serialPorts) == 191 && offsetof(SystemAttrRecord, videoStandard) == 204);

struct TAVIX_PACKED VideoAnalyseSourceRecord {
  uint32_t values[11];
};
static_assert(sizeof(VideoAnalyseSourceRecord) == 44);

struct TAVIX_PACKED SpotOutput {  // 96 bytes
  int32_t tourEnable;
  int32_t tourIntervalSec;
  struct TAVIX_PACKED {
    int32_t mode;
    uint32_t mask;  // bit j: position j + 1 of the split
  } splits[11];
};
static_assert(sizeof(SpotOutput) == 96);

struct TAVIX_PACKED SpotMatrixRecord {
  uint32_t reserved0;
  uint32_t spotCount;
  SpotOutput spots[4];
};
static_assert(sizeof(SpotMatrixRecord) == 392);

struct TAVIX_PACKED HolidayEntry {  // 228 bytes
  uint32_t reserved0;
  uint32_t channelCount;
  uint32_t enable;
  uint32_t monthDayMask[12];  // word m: bit n - 1 = day n of month m + 1
  uint8_t sections[6 * 28];
};
static_assert(sizeof(HolidayEntry) == 228);

struct TAVIX_PACKED HolidayScheduleRecord {
  HolidayEntry channels[32];
};
static_assert(sizeof(HolidayScheduleRecord) == 7296);

struct TAVIX_PACKED HealthMailRecord {
  int32_t intervalMinutes;
  uint32_t enable;
};
static_assert(sizeof(HealthMailRecord) == 8);

struct TAVIX_PACKED StorageEventRecord {  // "StorageNotExist", "StorageFailure", "NetAbort", "IPConflict"
  uint32_t enable;
  uint8_t handler[kHandlerBytes];
};
static_assert(sizeof(StorageEventRecord) == 700);

struct TAVIX_PACKED StorageLowSpaceRecord {
  uint32_t enable;
  uint32_t lowerLimit;
  uint8_t handler[kHandlerBytes];
};
static_assert(sizeof(StorageLowSpaceRecord) == 704);

struct TAVIX_PACKED UpnpEntry {  // 92 bytes
  uint32_t enable;
  char serviceName[64];
  char protocol[16];  // "TCP" or "UDP"
  uint32_t externalPort;
  uint32_t internalPort;
};
static_assert(sizeof(UpnpEntry) == 92);

struct TAVIX_PACKED UpnpRecord {
  uint32_t enable;
  uint32_t status;
  uint32_t entryCount;
  char internalAddress[20];
  char externalAddress[20];
  UpnpEntry entries[10];
};
static_assert(sizeof(UpnpRecord) == 972);

#undef TAVIX_PACKED

}  // namespace tavix::webjson::records
