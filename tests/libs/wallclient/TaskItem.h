#pragma once
// A task item of the library's tests: one loopback device channel in a window.
#include <cstring>

#include "libs/wallclient/VornPlan.h"

namespace tavix::wallclient::test {

inline VornTaskItem Item(int32_t channel, int32_t windowCount, int32_t windowIndex) {
  VornTaskItem item;
  std::memset(&item, 0, sizeof(item));
  std::strcpy(item.deviceAddress, "127.0.0.1");
  item.devicePort = 37777;
  std::strcpy(item.deviceUser, "admin");
  std::strcpy(item.devicePassword, "devpass");
  item.channel = channel;
  item.timeSpan = 10;
  item.presetPos = -1;
  item.windowCount = windowCount;
  item.windowIndex = windowIndex;
  return item;
}

}  // namespace tavix::wallclient::test
