/*
 * Passes PTZ and stream-rate calls through a table of SDK functions chosen once at construction,
 * and returns the SDK's results as they are. The helper holds no other state, and the table must
 * outlive it.
 */
#pragma once
// Forwarders of the PTZ and stream-rate calls to the network SDK, arguments unchanged.
#include <cstdint>

#include "core/NetSdkApi.h"

namespace tavix {

class CSdkCallHelper {
 public:
  // A null table selects the real SDK, so sdk_ is not null.
  explicit CSdkCallHelper(const NetSdkApi* api = nullptr) : sdk_(api ? api : &RealNetSdkApi()) {}

  int32_t PtzControl(int32_t login, int32_t channel, int32_t command, int32_t param1, int32_t param2,
                     int32_t param3, int32_t stop) const {
    return sdk_->PtzControl(login, channel, command, param1, param2, param3, stop);
  }
  // Reaches the same SDK entry as PtzControl.
  int32_t PtzControlEx(int32_t login, int32_t channel, int32_t command, int32_t param1, int32_t param2,
                       int32_t param3, int32_t stop) const {
    return sdk_->PtzControl(login, channel, command, param1, param2, param3, stop);
  }
  int32_t GetStreamRate(int32_t login, int32_t handle) const { return sdk_->GetStreamRate(login, handle); }

 private:
  const NetSdkApi* sdk_;
};

}  // namespace tavix
