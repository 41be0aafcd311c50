#pragma once
// Sends one device command through the network SDK: switches an alarm output of a device
// on or off (control type 101 with the 12-byte record {12, output, state}). Its five
// parameter words are the core's SDK timeouts; the first is the wait time in ms.
#include <array>
#include <cstdint>

#include "sdk/netsdk/NetSdk.h"

namespace tavix {

class CDeviceCommand {
 public:
  using ControlFunction = decltype(&NetSdk_ControlDevice);

  // Stores the five parameter words (the core's SDK timeouts).
  void Set(const std::array<int32_t, 5>& words);
  const std::array<int32_t, 5>& Words() const { return words_; }
  int32_t WaitMs() const { return words_[0]; }
  // The SDK entry that sends the command (the real library's by default; the core passes
  // the one of its entry-point table).
  void SetControlFunction(ControlFunction control);

  // 0 when the SDK reports success, else -1.
  int SetAlarmOutput(int32_t loginHandle, int32_t outputIndex, int32_t state) const;

 private:
  std::array<int32_t, 5> words_{3000, 0, 0, 0, 0};
  ControlFunction control_ = &NetSdk_ControlDevice;
};

}  // namespace tavix
