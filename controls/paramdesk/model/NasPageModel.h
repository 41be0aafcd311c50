#pragma once
// The network storage page record (page command 31) and its rules without a window: the
// protocols offered, the channels listed, the bar cells of a channel's periods, the
// period dialog's block and the copy to other channels. Qt-free, packed, little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/paramdesk/model/ScheduleRecords.h"
#include "sdk/devproto/ServiceLayouts.h"

namespace tavix::paramdesk::nas {

using devproto::layout::NasChannelSchedule;
using devproto::layout::NasPeriod;
using devproto::layout::NasPictureNaming;
inline constexpr int kChannels = 32;

#pragma pack(push, 1)
struct NasPageRecord {
  uint8_t reserved0[6];
  uint8_t channelCount;
  uint8_t reserved7[5];
  int32_t enable;
  char hostIp[16];
  uint16_t port;
  char remotePath[240];
  char userName[64];
  char password[64];
  uint8_t reserved402[2];
  int32_t fileSizeMb;
  uint8_t reserved408[4];
  NasChannelSchedule schedules[kChannels];
  int8_t protocol;
  uint8_t hideFileControls;
  uint8_t reserved25502[2];
  uint32_t protocolMask;
  uint8_t reserved25508[124];
  NasPictureNaming naming[kChannels];
};
#pragma pack(pop)
static_assert(sizeof(NasPageRecord) == 38048);
static_assert(offsetof(NasPageRecord, hostIp) == 16 && offsetof(NasPageRecord, remotePath) == 34);
static_assert(offsetof(NasPageRecord, fileSizeMb) == 404 && offsetof(NasPageRecord, schedules) == 412);
static_assert(offsetof(NasPageRecord, protocol) == 25500 && offsetof(NasPageRecord, protocolMask) == 25504);
static_assert(offsetof(NasPageRecord, naming) == 25632);

// Bar rows and colours (0x00BBGGRR) of the three kinds.
enum Row : int { kRegularRow = 0, kMotionRow = 1, kAlarmRow = 2 };
inline constexpr uint32_t kRowColours[3] = {0x578B2Eu, 0x20A5DAu, 0x2222B2u};
inline constexpr int kCells = 720;
inline constexpr int kPortMin = 21, kPortMax = 65535;
inline constexpr int kPictureMax = 3000;
inline constexpr int kNamingBytes = 63;
// The characters the remote path refuses.
inline constexpr const char* kPathForbidden = "~!$^*()<>{}[]|:;',?+=`\"";

// The protocol entries a mask offers: "FTP mode", "SMB mode", "NFS mode" with item data
// 0, 1, 2 (bits above 2 offer nothing).
std::vector<std::pair<std::string, int>> ProtocolItems(uint32_t mask);
// The channels listed: the record's count, at most 16 unless more are allowed.
int ListedChannels(const NasPageRecord& record, bool moreThan16);
// A time of day as a cell: two minutes a cell, held to 0..720.
int Cell(int32_t hour, int32_t minute);

struct BarFill {
  int day;
  int row;
  int from;  // FillRange's bounds: from..to-1 when from < to
  int to;
  bool operator==(const BarFill&) const = default;
};
// What a channel's bars show, day by day, period by period, row by row.
std::vector<BarFill> BarFills(const NasChannelSchedule& schedule);

// The period dialog's block of a channel: days 0..6 periods 0 and 1 with their times and
// the flags (bit 17 regular, 18 motion, 19 alarm); periods 2..5 end at 24:00; day 7 zero.
HolidayWeekSchedule ToPeriodBlock(const NasChannelSchedule& schedule);
// Periods 0 and 1 of the seven days back: times and the three flags.
void FromPeriodBlock(const HolidayWeekSchedule& block, NasChannelSchedule& schedule);
// Copies the source channel's schedule to each channel i whose bit 31 - i is set (the
// source aside); channels at or past `channels` are left.
void CopySchedule(NasPageRecord& record, int source, uint32_t mask, int channels = kChannels);

}  // namespace tavix::paramdesk::nas
