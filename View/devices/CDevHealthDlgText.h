#pragma once
// The texts of the health report's cells, made from one device record. Words pass through
// the translation function given; symbols, numbers and separators are used as they stand.
// No text has a length limit.
#include <cstdint>
#include <functional>
#include <string>

#include "core/DeviceInfo.h"

namespace tavix::devhealth {

using Translate = std::function<std::string(const std::string& english)>;

// The symbol of a channel's recording state: 1 "[▲]" outside its schedule, 2 "[■]" inside
// it, 3 "[◇]" scheduled but not recording, anything else "[○]".
std::string RecordStateSymbol(int code);

// "1[■],2[○],3[▲]" for the channels; "No Channel Recording" when none is 1, 2 or 3.
std::string RecordStateText(const DeviceInfo& device, const Translate& tr);
// "Disk Full;1,3", "Disk Full", "1,3", "Disk is no Error" or "No Disk".
std::string DiskText(const DeviceInfo& device, const Translate& tr);
// "<free> / <total>" in megabytes.
std::string StorageText(const DeviceInfo& device);
// "Channel1,4Alarm/2011-03-05 10:20:30" for the flags that are exactly 1 among the first
// `count` (at most 256), with the latest start time in local time; "No Alarm" for none.
std::string AlarmText(const int32_t* flags, const int64_t* times, int count, const Translate& tr);

// Local time as "%Y-%m-%d %H:%M:%S".
std::string LocalTimeText(int64_t seconds);

// The header of the record-state column and the legend under the list.
std::string RecordStateHeader(const Translate& tr);
std::string Legend(const Translate& tr);

// The twelve cells of a device's row (column 0, the row number, left empty).
struct RowTexts {
  std::string cells[12];
};
RowTexts MakeRow(const DeviceInfo& device, const Translate& tr);

}  // namespace tavix::devhealth
