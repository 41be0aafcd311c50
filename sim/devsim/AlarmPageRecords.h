#pragma once
// The alarm settings a device answers until they are written (configuration 7, sdk/devproto/ConfigLayouts.h):
// every alarm input of the profile (up to 16) and every channel watched all day, each
// linkage supporting every action, recording its own channel and driving output 1, with
// 10-second latches; the second local input also has action bit 9 on, an action the
// configuration pages show no control for. A per-channel device (function 30, more than
// 16 channels) keeps them as each channel's "Alarm", "NetAlarm", "MotionDetect",
// "LossDetect" and "BlindDetect" records, the same settings in their handler form. Types
// 28 and 31 also keep the entry records 57..61 (ConfigLayouts.h) with the same settings;
// there the second local input has bits 8 and 9 on and channel 1's blind detection bit 9.
// Those types also answer the abnormity records 62 and 63 and the IP conflict (55), with
// PTZ on for the disk error and the network error; every device answers the alarm centre
// (34): on, 127.0.0.1:6000, reporting daily at 08:00.
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

std::vector<uint8_t> DefaultAlarmRecord(const DeviceProfile& profile);
// The record above, or another of the alarm records named, as a device answers it before it
// was written (made when read: a device keeps no copies); none for other records.
std::optional<std::vector<uint8_t>> AlarmDefaultRecord(uint16_t command, int channel, const DeviceProfile& profile);

}  // namespace tavix::devsim
