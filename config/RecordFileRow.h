#pragma once
// One file of the recording index (table D_RecordList), copied by value.
#include <cstdint>
#include <string>

namespace tavix {

struct RecordFileRow {
  int32_t id = 0;               // L_ID; computed by the insert, ignored when given
  int32_t deviceId = 0;         // L_DevID
  int32_t channelIndex = 0;     // I_ChannelIndex
  int32_t srcDeviceId = 0;      // L_SrcDevID: device whose alarm caused a linkage recording
  int32_t srcChannelIndex = 0;  // I_SrcChannelIndex
  int32_t type = 0;             // I_Type: record type set by the writer (0 ordinary)
  std::string startTime;        // C_StartTime "YYYY-MM-DD hh:mm:ss"
  std::string endTime;          // C_EndTime
  int32_t fileType = 0;         // I_FileType: 0 recording, 1 picture
  std::string cardSerial;       // C_CardSN
  std::string info;             // C_Info
  std::string filePath;         // C_FilePath: full path of the file
  int32_t fileLengthKb = 0;     // L_FileLen
  std::string updateTime;       // C_UpdateTime

  friend bool operator==(const RecordFileRow&, const RecordFileRow&) = default;
};

}  // namespace tavix
