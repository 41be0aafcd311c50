#pragma once
// The auto maintenance page without a window: the record's reboot day and hour and the
// age of files deleted, as the page's three lists and the days edit. Qt-free.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::paramdesk::maintain {

#pragma pack(push, 1)
// Config command 10 (page command 57).
struct AutoMaintainRecord {
  uint8_t reserved0[4];
  uint8_t rebootDay;   // 0 never, 1 every day, 2 Sunday .. 8 Saturday
  uint8_t rebootHour;  // 0..23
  uint8_t autoDeleteDays;  // 0 never, 1..31
  uint8_t reserved7[13];
};
#pragma pack(pop)
static_assert(sizeof(AutoMaintainRecord) == 20);
static_assert(offsetof(AutoMaintainRecord, rebootDay) == 4);
static_assert(offsetof(AutoMaintainRecord, autoDeleteDays) == 6);

inline constexpr int kMaxDeleteDays = 31;

std::vector<std::string> DayItems();   // "NEVER", "Everyday", "Every Sunday", ...
std::vector<std::string> HourItems();  // "00:00" .. "23:00"

struct Fields {
  int day = 0;       // index in DayItems
  int hour = 0;      // index in HourItems
  bool custom = false;  // "Custom" chosen in the delete list
  int days = 0;      // the days edit (custom only)
  bool operator==(const Fields&) const = default;
};

// Days above 31 show as 31; days and hours outside the lists show the first item.
Fields Show(const AutoMaintainRecord& record);
// Writes only the three fields; the rest of the record stays as read.
void Store(const Fields& fields, AutoMaintainRecord& record);

}  // namespace tavix::paramdesk::maintain
