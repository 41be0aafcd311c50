/*
 * Switches one alarm output per call through a replaceable SDK function pointer. Giving null
 * selects the real SDK entry, so the pointer is never null when a command is sent.
 */
#include "core/alarms/CDeviceCommand.h"

namespace tavix {

namespace {
constexpr int32_t kAlarmOutputControl = 101;
}  // namespace

void CDeviceCommand::Set(const std::array<int32_t, 5>& words) { words_ = words; }

void CDeviceCommand::SetControlFunction(ControlFunction control) {
  control_ = control != nullptr ? control : &NetSdk_ControlDevice;
}

int CDeviceCommand::SetAlarmOutput(int32_t loginHandle, int32_t outputIndex, int32_t state) const {
  const int32_t record[3] = {12, outputIndex, state};
  return control_(loginHandle, kAlarmOutputControl, record, words_[0]) != 0 ? 0 : -1;
}

}  // namespace tavix
