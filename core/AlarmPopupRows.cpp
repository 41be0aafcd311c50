/*
 * Works out the contents of the alarm pop-up from its arguments and the local time zone alone.
 * RowsOf walks the records from the back, numbering and banding them in one pass. SyncDevices
 * filters the old entries, appends the missing devices and then checks the selection. Nothing is
 * kept between calls, so the caller holds the list and the selected id.
 */
#include "core/AlarmPopupRows.h"

#include <algorithm>

namespace tavix {

namespace {

// The local date of a time as one comparable number.
int LocalDay(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0; 5 March 2024 becomes 20240305.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

}  // namespace

int AlarmPopupRows::SelectorOf(int filterIndex) {
  switch (filterIndex) {
    case 1: return 8449;
    case 2: return 8450;
    case 3: return 8451;
    case 4: return 8452;
    case 5: return 0;
    default: return -1;
  }
}

std::vector<AlarmPopupRows::Row> AlarmPopupRows::RowsOf(const std::vector<AlarmInfoRecord>& records, time_t now) {
  std::vector<Row> rows;
  rows.reserve(records.size());
  const int count = static_cast<int>(records.size());
  int previous = LocalDay(now);
  int group = 0;
  for (int i = 0; i < count; ++i) {
    // With three records, i = 0 takes element 2 as serial 3 and i = 2 takes element 0 as serial 1.
    const AlarmInfoRecord& record = records[static_cast<size_t>(count - 1 - i)];
    const int day = LocalDay(static_cast<time_t>(record.time));
    // If the newest record is from yesterday, the first row already gets band 1.
    if (day != previous) {
      group ^= 1;
      previous = day;
    }
    rows.push_back(Row{count - i, record.timeText, record.description, group});
  }
  return rows;
}

std::vector<AlarmPopupRows::DeviceItem> AlarmPopupRows::SyncDevices(const std::vector<DeviceItem>& listed,
                                                                    const std::vector<DeviceInfo>& loggedIn,
                                                                    int& selectedId) {
  std::vector<DeviceItem> kept;
  const auto isLoggedIn = [&loggedIn](int id) {
    return std::any_of(loggedIn.begin(), loggedIn.end(), [id](const DeviceInfo& d) { return d.id == id; });
  };
  for (const DeviceItem& item : listed) {
    if (isLoggedIn(item.id)) {
      kept.push_back(item);
    } else if (item.id == selectedId) {
      selectedId = 0;
    }
  }
  for (const DeviceInfo& device : loggedIn) {
    const bool listedAlready =
        std::any_of(kept.begin(), kept.end(), [&device](const DeviceItem& item) { return item.id == device.id; });
    if (!listedAlready) kept.push_back(DeviceItem{device.id, device.title});
  }
  // Also catches a selected id that was in neither list.
  if (selectedId != 0 && !isLoggedIn(selectedId)) selectedId = 0;
  return kept;
}

}  // namespace tavix
