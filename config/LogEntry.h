#pragma once
// One operator-visible log row (table D_Logs of a monthly log file), copied by value.
#include <cstdint>
#include <ctime>
#include <string>

namespace tavix {

// 2000-01-01 12:00:00 local time: the "not set" time of the log database (any time on
// 2000-01-01 counts as not set in a query).
time_t LogTimeNotSet();

struct LogEntry {
  int32_t id = 0;                      // L_ID; assigned by SQLite, ignored on insert
  int32_t logType = 0;                 // 0 system, 1 application, 2 alarm
  int32_t subType = 0;
  time_t startTime = LogTimeNotSet();
  time_t stopTime = LogTimeNotSet();
  int32_t srcDeviceId = 0;
  int32_t srcChannelIndex = 0;
  int32_t desDeviceId = 0;
  int32_t desChannelIndex = 0;
  int32_t option = 0;
  std::string information;
  std::string fileName;
  std::string otherInfo;
  std::string userId;                  // the operator's name
  time_t updateTime = 0;               // selects the month file
  int32_t kind = 0;                    // 0 ordinary log, 1 alarm log (not a column)

  friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

}  // namespace tavix
