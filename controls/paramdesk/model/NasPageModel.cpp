/*
 * Turns the network storage record into what the page draws and edits, and takes edits back. Cell
 * feeds BarFills, which lists the stretches to colour for one channel's schedule. ToPeriodBlock
 * and FromPeriodBlock carry the same schedule to the period dialog's block and back, sharing the
 * three flag bits. CopySchedule spreads one channel's schedule inside the record, and nothing is
 * kept between calls.
 */
#include "controls/paramdesk/model/NasPageModel.h"

#include <algorithm>
#include <cstdint>

namespace tavix::paramdesk::nas {

namespace {

constexpr uint32_t kRegularBit = 1u << 17, kMotionBit = 1u << 18, kAlarmBit = 1u << 19;

}  // namespace

// The item data is the bit number, not the list position: mask 5 gives FTP with 0 and NFS with 2.
std::vector<std::pair<std::string, int>> ProtocolItems(uint32_t mask) {
  static constexpr const char* kNames[] = {"FTP mode", "SMB mode", "NFS mode"};
  std::vector<std::pair<std::string, int>> items;
  for (int b = 0; b < 3; ++b)
    if (mask & (1u << b)) items.emplace_back(kNames[b], b);
  return items;
}

int ListedChannels(const NasPageRecord& record, bool moreThan16) {
  return std::min<int>(record.channelCount, moreThan16 ? kChannels : 16);
}

int Cell(int32_t hour, int32_t minute) {
  // Widened to 64 bits so that a wild hour cannot overflow before the clamp. 13:45 is 825 minutes,
  // cell 412; 24:00 gives 720, the bound just past the last cell.
  const int64_t minutes = static_cast<int64_t>(hour) * 60 + minute;
  return static_cast<int>(std::clamp<int64_t>(minutes / 2, 0, kCells));
}

std::vector<BarFill> BarFills(const NasChannelSchedule& schedule) {
  std::vector<BarFill> fills;
  for (int d = 0; d < 7; ++d) {
    for (const NasPeriod& p : schedule.days[d]) {
      const int from = Cell(p.startHour, p.startMinute), to = Cell(p.endHour, p.endMinute);
      if (p.regular) fills.push_back({d, kRegularRow, from, to});
      if (p.motion) fills.push_back({d, kMotionRow, from, to});
      if (p.alarm) fills.push_back({d, kAlarmRow, from, to});
    }
  }
  return fills;
}

HolidayWeekSchedule ToPeriodBlock(const NasChannelSchedule& schedule) {
  HolidayWeekSchedule block{};
  for (int d = 0; d < 7; ++d) {
    for (int k = 0; k < kSectionsPerDay; ++k) {
      TimeSection& s = block.days[d][k];
      // Only periods 0 and 1 come from the schedule; later ones start at 00:00 with no flags
      // because the block begins zeroed.
      if (k >= 2) {
        s.endHour = 24;
        continue;
      }
      const NasPeriod& p = schedule.days[d][k];
      s.flags = (p.regular ? kRegularBit : 0) | (p.motion ? kMotionBit : 0) | (p.alarm ? kAlarmBit : 0);
      s.beginHour = static_cast<uint32_t>(p.startHour);
      s.beginMinute = static_cast<uint32_t>(p.startMinute);
      s.beginSecond = static_cast<uint32_t>(p.startSecond);
      s.endHour = static_cast<uint32_t>(p.endHour);
      s.endMinute = static_cast<uint32_t>(p.endMinute);
      s.endSecond = static_cast<uint32_t>(p.endSecond);
    }
  }
  return block;
}

void FromPeriodBlock(const HolidayWeekSchedule& block, NasChannelSchedule& schedule) {
  for (int d = 0; d < 7; ++d) {
    for (int k = 0; k < 2; ++k) {
      const TimeSection& s = block.days[d][k];
      NasPeriod& p = schedule.days[d][k];
      p.startHour = static_cast<int32_t>(s.beginHour);
      p.startMinute = static_cast<int32_t>(s.beginMinute);
      p.startSecond = static_cast<int32_t>(s.beginSecond);
      p.endHour = static_cast<int32_t>(s.endHour);
      p.endMinute = static_cast<int32_t>(s.endMinute);
      p.endSecond = static_cast<int32_t>(s.endSecond);
      p.regular = (s.flags & kRegularBit) ? 1 : 0;
      p.motion = (s.flags & kMotionBit) ? 1 : 0;
      p.alarm = (s.flags & kAlarmBit) ? 1 : 0;
    }
  }
}

void CopySchedule(NasPageRecord& record, int source, uint32_t mask, int channels) {
  if (source < 0 || source >= kChannels) return;
  // Bit 31 is channel 0: with source 0, mask 0xC0000000 copies to channel 1 alone. The kChannels
  // cap keeps the shift below 32 and the index inside the array.
  for (int i = 0; i < std::min(channels, kChannels); ++i) {
    if (i == source || !(mask & (0x80000000u >> i))) continue;
    record.schedules[i] = record.schedules[source];
  }
}

}  // namespace tavix::paramdesk::nas
