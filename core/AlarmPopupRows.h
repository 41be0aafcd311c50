#pragma once
// The rules of the alarm pop-up without its window: the alarm list each kind button asks
// for, the rows of a refresh (newest at the top, serial numbers counting up from the
// bottom, the day bands) and the device choice kept in step with the logged-in devices.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "config/RecordsAlarm.h"
#include "core/DeviceInfo.h"

namespace tavix {

class AlarmPopupRows {
 public:
  static constexpr int kFilterCount = 6;

  // The alarm list asked for by kind button index 0..5 ("All Alarms" .. "Other Alarms"):
  // -1 every record, 8449..8452 one code, 0 the other codes. Out of range: -1.
  static int SelectorOf(int filterIndex);

  struct Row {
    int serial = 0;
    std::string time;
    std::string information;
    int dayGroup = 0;  // 0 or 1: flips at every change of date going down the list
    bool operator==(const Row&) const = default;
  };
  // The rows of the records (oldest first, as the recent alarm list gives them): the newest
  // at the top; the band starts at 0 with today's local date.
  static std::vector<Row> RowsOf(const std::vector<AlarmInfoRecord>& records, time_t now);

  // An entry of the device list after "All Device".
  struct DeviceItem {
    int id = 0;
    std::string title;
    bool operator==(const DeviceItem&) const = default;
  };
  // The listed devices brought in step with the logged-in ones: devices gone are removed,
  // new ones appended in the order given; a selected device that went falls back to 0
  // ("All Device").
  static std::vector<DeviceItem> SyncDevices(const std::vector<DeviceItem>& listed,
                                             const std::vector<DeviceInfo>& loggedIn, int& selectedId);
};

}  // namespace tavix
