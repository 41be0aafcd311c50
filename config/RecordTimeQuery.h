#pragma once
// A query of the recording index by time span and filters; the matching rows are
// appended to results (the list is not emptied first).
#include <cstdint>
#include <string>
#include <vector>

#include "config/RecordFileRow.h"

namespace tavix {

struct RecordTimeQuery {
  std::vector<RecordFileRow> results;
  int32_t filterOn = 0;     // 1 applies the conditions below; any other value: every row
  std::string startTime;    // with endTime: rows whose span overlaps [startTime, endTime]
  std::string endTime;
  std::string updateFrom;   // C_UpdateTime >=
  std::string updateTo;     // C_UpdateTime <=
  int32_t deviceId = -1;
  int32_t channelIndex = -1;
  int32_t type = -1;
  int32_t fileType = -1;
  std::string cardSerial;   // equal
  std::string info;         // contains
  int32_t minFileLengthKb = -1;
  int32_t maxFileLengthKb = -1;
  int32_t srcDeviceId = -1;
  int32_t srcChannelIndex = -1;
  std::vector<int32_t> excludedTypes;
  std::vector<int32_t> includedTypes;
};

}  // namespace tavix
