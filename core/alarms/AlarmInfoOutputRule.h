#pragma once
// One alarm information output rule: a video channel or alarm input whose alarms are
// published, with the extra text that goes with them.
#include <cstdint>
#include <string>

namespace tavix {

struct AlarmInfoOutputRule {
  enum ChannelType : int32_t { kVideoChannel = 0, kAlarmInput = 1 };

  // device id * 10000 + channel type * 1000 + channel index
  static int32_t MakeKey(int32_t deviceId, int32_t channelType, int32_t channelIndex) {
    return deviceId * 10000 + channelType * 1000 + channelIndex;
  }
  void Clear() { *this = AlarmInfoOutputRule(); }

  int32_t key = 0;
  int32_t deviceId = 0;
  int32_t channelType = 0;
  int32_t channelIndex = 0;
  std::string plusInfo;  // UTF-8
};

}  // namespace tavix
