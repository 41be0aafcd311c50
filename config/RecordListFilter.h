#pragma once
// Conditions of a delete from the recording index. A text applies when it is not empty,
// a number when it is not -1, a type list when it is not empty; the given ones are joined
// with AND. A filter that gives nothing is refused by the delete.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix {

struct RecordListFilter {
  std::string startFrom;   // C_StartTime >= (texts compare in time order)
  std::string startTo;     // C_StartTime <=
  std::string endFrom;     // C_EndTime >=
  std::string endTo;       // C_EndTime <=
  std::string updateFrom;  // C_UpdateTime >=
  std::string updateTo;    // C_UpdateTime <=
  int32_t deviceId = -1;
  int32_t channelIndex = -1;
  int32_t type = -1;
  int32_t fileType = -1;
  std::string cardSerial;  // equal
  std::string info;        // C_Info contains it ('%' and '_' match only themselves)
  std::string filePath;    // equal, case-sensitive
  int32_t srcDeviceId = -1;
  int32_t srcChannelIndex = -1;
  std::vector<int32_t> excludedTypes;  // I_Type not among them
  std::vector<int32_t> includedTypes;  // I_Type among them
};

}  // namespace tavix
