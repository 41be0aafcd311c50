#pragma once
// Records of the record plans: one period of a day, a named time template of six periods,
// and the weekly plan of one channel.
#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace tavix {

inline constexpr int kRecordWeekDays = 7;       // 0 Sunday .. 6 Saturday
inline constexpr int kRecordDayPeriods = 6;     // periods of one day
inline constexpr int kRecordTemplateLimit = 20;  // templates SetTemplate accepts
inline constexpr int32_t kEmptyTempletId = 1;
inline constexpr int32_t kFullDayTempletId = 2;
inline constexpr const char* kEmptyTempletName = "Empty Templet";
inline constexpr const char* kFullDayTempletName = "Full Day Templet";

// Begin and end of one period; 00:00-00:00 is empty, and a period ending at 00:00 is never
// active.
struct RecordPeriod {
  uint8_t fromHour = 0;
  uint8_t fromMinute = 0;
  uint8_t toHour = 0;
  uint8_t toMinute = 0;
  bool IsEmpty() const { return fromHour * 60 + fromMinute == 0 && toHour * 60 + toMinute == 0; }
  bool operator==(const RecordPeriod&) const = default;
};

using RecordDayPeriods = std::array<RecordPeriod, kRecordDayPeriods>;

// A time template; id 0 marks one not yet stored, 1 and 2 are the built-in ones.
struct RecordPlanTemplet {
  int32_t id = 0;
  std::string name;
  RecordDayPeriods periods{};
  bool operator==(const RecordPlanTemplet&) const = default;
};

// The weekly plan of one channel. Each day names a template; the periods are a copy of the
// templates' periods, and the day flags and enable are derived from them by the store.
struct RecordTaskInfo {
  int32_t deviceId = 0;
  int32_t channelIndex = 0;
  int32_t enable = 0;
  std::array<int32_t, kRecordWeekDays> dayEnable{};
  std::array<RecordDayPeriods, kRecordWeekDays> periods{};
  std::array<int32_t, kRecordWeekDays> dayTemplate{};  // template id per day, 0 none
  bool operator==(const RecordTaskInfo&) const = default;
};

// A channel: the key of a plan, and an entry of the lists CheckSchedule fills. Ordered by
// device, then channel.
struct RecordChannel {
  int32_t deviceId = 0;
  int32_t channelIndex = 0;
  auto operator<=>(const RecordChannel&) const = default;
};

}  // namespace tavix
