/*
 * Builds a three-word record on the stack and passes it to ControlDevice through a replaceable
 * function table, turning the SDK's nonzero result for success into 0.
 */
#include "core/CDeviceCommand.h"

#include "core/NetSdkApi.h"

namespace tavix {

CDeviceCommand::CDeviceCommand() : sdk_(&RealNetSdkApi()) {}

// Null selects the real library again, so sdk_ never becomes null.
void CDeviceCommand::SetNetSdkApi(const NetSdkApi* api) { sdk_ = api ? api : &RealNetSdkApi(); }

void CDeviceCommand::Set(const std::array<int32_t, 5>& words) { words_ = words; }

int CDeviceCommand::SetAlarmOutput(int32_t loginHandle, int32_t index, int32_t state) const {
  const int32_t record[3] = {12, index, state};
  return sdk_->ControlDevice(loginHandle, kAlarmOutputControl, record, words_[0]) != 0 ? 0 : -1;
}

}  // namespace tavix
