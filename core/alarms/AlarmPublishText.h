#pragma once
// The text published for one alarm: "datatype=0&&devname=...&&...&&alarminfoext=...".
#include <cstdint>
#include <string>

namespace tavix {

// Device alarm codes of the alarm records.
enum DeviceAlarmCode : int32_t {
  kAlarmExternalInput = 8449,
  kAlarmMotion = 8450,
  kAlarmVideoLoss = 8451,
  kAlarmVideoCover = 8452,
  kAlarmSound = 8453,
  kAlarmDiskFull = 8454,
  kAlarmDiskError = 8455,
  kAlarmEncoder = 8458,
};

struct AlarmPublishFields {
  std::string devname;      // the device's title
  bool useDdns = false;     // the device's UseDDNS flag
  std::string ip;           // the device's address
  int32_t loginType = 0;    // 2: reached through the local device proxy
  int32_t port = 0;
  std::string ddnsIp;
  int32_t ddnsPort = 0;
  std::string ddnsDevName;
  int32_t alarmCode = 0;    // DeviceAlarmCode or any other
  int32_t channel = 0;      // as the device reports it, from 0
  std::string alarmTime;    // "%Y-%m-%d %H:%M:%S"
  std::string alarmInfo;    // the expanded rule template
  std::string alarmInfoExt; // the extra text of the rule
};

// The published alarm type of a device alarm code (3000 to 3007, else 3200).
int32_t PublishedAlarmType(int32_t alarmCode);
// Every "&" written as "&amp;".
std::string EscapeAmpersands(const std::string& text);
// The whole published text, UTF-8.
std::string BuildAlarmPublishText(const AlarmPublishFields& fields);

}  // namespace tavix
