#pragma once
// A light line of the device table: what device lists, queues and rotations read of a
// device, 364 bytes against the whole record's 50 KB. The fields keep the names,
// kinds and sizes of DeviceInfo's.
#include <cstdint>
#include <cstring>

#include "core/DeviceInfo.h"

namespace tavix {

struct DeviceSummary {
  int32_t id = 0;  // 0: no such device
  char title[33] = {};
  char type[33] = {};
  char ip[257] = {};
  uint16_t port = kDefaultDevicePort;
  int32_t loggedIn = 0;
  int32_t loginHandle = 0;
  int32_t talking = 0;
  int32_t talkHandle = 0;
  int32_t loginType = 0;
  int32_t channelCount = 0;
  int32_t alarmInCount = 0;
  int32_t alarmOutCount = 0;
};
static_assert(sizeof(DeviceSummary::title) == sizeof(DeviceInfo::title) &&
              sizeof(DeviceSummary::type) == sizeof(DeviceInfo::type) && sizeof(DeviceSummary::ip) == sizeof(DeviceInfo::ip));

inline DeviceSummary SummaryOf(const DeviceInfo& device) {
  DeviceSummary s;
  s.id = device.id;
  std::memcpy(s.title, device.title, sizeof s.title);
  std::memcpy(s.type, device.type, sizeof s.type);
  std::memcpy(s.ip, device.ip, sizeof s.ip);
  s.port = device.port;
  s.loggedIn = device.loggedIn;
  s.loginHandle = device.loginHandle;
  s.talking = device.talking;
  s.talkHandle = device.talkHandle;
  s.loginType = device.loginType;
  s.channelCount = device.channelCount;
  s.alarmInCount = device.alarmInCount;
  s.alarmOutCount = device.alarmOutCount;
  return s;
}

}  // namespace tavix
