#pragma once
// Layouts of the device's network-service records: time server (configuration 29), log
// server (81), video matrix groups (11) and network storage (15 and 80, one layout).
// Shared by the client's pages and the simulator. Packed, little-endian. The UPnP, spot
// output and per-channel storage records travel as named texts (sdk/webjson).
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::layout {

#pragma pack(push, 1)

inline constexpr uint16_t kNtpConfig = 29;
inline constexpr uint16_t kSyslogConfig = 81;
inline constexpr uint16_t kMatrixConfig = 11;
inline constexpr uint16_t kNasConfig = 15;
inline constexpr uint16_t kNasNamingConfig = 80;

struct NtpRecord {  // configuration 29
  int32_t enable;
  int32_t port;
  char serverIp[32];
  char serverDomain[128];
  int32_t addressKind;  // 0 the address field is used, 1 the domain name
  int32_t intervalMinutes;
  int32_t timeZone;     // index into the zone list, GMT+00:00 first
  uint8_t reserved180[128];
};
static_assert(sizeof(NtpRecord) == 308);
static_assert(offsetof(NtpRecord, serverDomain) == 40);
static_assert(offsetof(NtpRecord, addressKind) == 168);
static_assert(offsetof(NtpRecord, timeZone) == 176);

struct SyslogRecord {  // configuration 81
  char serverAddress[64];
  int32_t port;
  uint8_t enable;
  uint8_t reserved69[255];
};
static_assert(sizeof(SyslogRecord) == 324);
static_assert(offsetof(SyslogRecord, enable) == 68);

inline constexpr size_t kMatrixGroups = 16;
struct MatrixGroupEntry {  // 76 bytes
  int32_t enable;           // the matrix page's group on, the tour page's tour on
  int32_t intervalSec;      // tour dwell
  uint32_t channelMask;     // bit j: channel j + 1
  uint8_t reserved12[64];
};
static_assert(sizeof(MatrixGroupEntry) == 76);
static_assert(offsetof(MatrixGroupEntry, channelMask) == 8);

struct MatrixConfigRecord {  // configuration 11
  uint32_t reserved0;
  int32_t groupCount;
  MatrixGroupEntry groups[kMatrixGroups];
  uint8_t reserved1224[32];
};
static_assert(sizeof(MatrixConfigRecord) == 1256);
static_assert(offsetof(MatrixConfigRecord, groups) == 8);

inline constexpr size_t kNasLegacyChannels = 16;
struct NasPeriod {  // 56 bytes: one of a day's two storage periods
  int32_t reserved0;
  int32_t startHour, startMinute, startSecond;
  int32_t endHour, endMinute, endSecond;
  int32_t motion, alarm, regular;  // 0 or 1
  uint8_t reserved40[16];
};
static_assert(sizeof(NasPeriod) == 56);
static_assert(offsetof(NasPeriod, motion) == 28 && offsetof(NasPeriod, regular) == 36);

struct NasChannelSchedule {  // 784 bytes: seven days, Sunday first, two periods each
  NasPeriod days[7][2];
};
static_assert(sizeof(NasChannelSchedule) == 784);

struct NasPictureNaming {  // 388 bytes
  int32_t pictureNumber;
  char imageName[128];
  char subPath[128];
  uint8_t reserved260[128];
};
static_assert(sizeof(NasPictureNaming) == 388);

struct NasConfigRecord {  // configurations 15 and 80 (80 with the picture naming)
  uint32_t reserved0;
  int32_t enable;
  char hostIp[16];
  uint16_t port;
  char remotePath[240];
  char userName[64];
  char password[64];
  uint8_t reserved394[2];
  int32_t fileSizeMb;
  uint32_t word400;
  NasChannelSchedule schedules[kNasLegacyChannels];
  int8_t protocol;  // 0 FTP, 1 SMB, 2 NFS
  uint8_t hideFileControls;
  uint8_t reserved12950[2];
  uint32_t protocolMask;  // bit 0 FTP, bit 1 SMB, bit 2 NFS
  uint8_t reserved12956[124];
  NasPictureNaming naming[kNasLegacyChannels];
  uint8_t reserved19288[128];
};
static_assert(sizeof(NasConfigRecord) == 19416);
static_assert(offsetof(NasConfigRecord, port) == 24);
static_assert(offsetof(NasConfigRecord, userName) == 266);
static_assert(offsetof(NasConfigRecord, fileSizeMb) == 396);
static_assert(offsetof(NasConfigRecord, schedules) == 404);
static_assert(offsetof(NasConfigRecord, protocol) == 12948);
static_assert(offsetof(NasConfigRecord, protocolMask) == 12952);
static_assert(offsetof(NasConfigRecord, naming) == 13080);

#pragma pack(pop)

}  // namespace tavix::devproto::layout
