#pragma once
// A query of one month's log file. Numbers of -1, an empty user id and times on
// 2000-01-01 impose nothing.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "config/LogEntry.h"

namespace tavix {

struct LogQuery {
  std::vector<LogEntry> results;  // emptied first, then filled in ascending id order
  int32_t year = 2000;            // year and month select the file
  int32_t month = 1;
  int32_t logType = -1;
  int32_t subType = -1;
  std::string userId;
  time_t startTime = LogTimeNotSet();  // with stopTime: rows whose span meets the window
  time_t stopTime = LogTimeNotSet();
  int32_t srcDeviceId = -1;
  int32_t srcChannelIndex = -1;
  int32_t desDeviceId = -1;
  int32_t desChannelIndex = -1;
  int32_t option = -1;
  int32_t kind = 0;               // 1 the alarm file, otherwise the ordinary one
  int32_t maxRows = 1001;         // reading stops once the list holds this many (at least one)
  int32_t firstId = 0;            // lowest L_ID returned
};

}  // namespace tavix
