/*
 * Turns the directory's device records into the rows the plan editors use, reading each fixed-size
 * text field only up to its first NUL or its end.
 */
#include "View/schedules/PlanDevices.h"

#include <algorithm>
#include <cstring>

namespace tavix {
namespace {

// A fixed text field up to its first NUL, never beyond its size.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

std::vector<PlanDevice> PlanDevicesOf(IDeviceDirectory& directory) {
  std::vector<DeviceInfo> devices;
  directory.ListDevices(devices);
  std::vector<PlanDevice> out;
  out.reserve(devices.size());
  for (const DeviceInfo& device : devices) {
    PlanDevice plan;
    plan.id = device.id;
    plan.title = FieldText(device.title);
    plan.typeShown = directory.IsDeviceTypeShown(FieldText(device.type)) != 0;
    // A negative count gives no names and one above kMaxDeviceChannels is cut to it, so the loop
    // index stays below that limit.
    const int channels = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
    for (int c = 0; c < channels; ++c) plan.channelNames.push_back(FieldText(device.channels[c].name));
    out.push_back(std::move(plan));
  }
  return out;
}

}  // namespace tavix
