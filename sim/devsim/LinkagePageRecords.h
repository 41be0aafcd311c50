#pragma once
// The event linkage records a device answers until they are written: the panorama switch
// (configuration 50) and lost focus (51) linkage of every channel (up to 16) and the eight
// alarm decoders (52), each with three outputs. Every handler supports every action the
// pages show (mask 0x47E) with nothing on, latches 0/10/10 and a week of Sunday 08:00 to
// 24:00. Bytes no page writes (reserved bytes, rows past the counts) hold 0xA5.
#include <cstdint>
#include <vector>

#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

inline constexpr uint8_t kUnwrittenByte = 0xA5;
inline constexpr int kDecoderOutputs = 3;

std::vector<uint8_t> DefaultEventLinkRecord(const DeviceProfile& profile);
std::vector<uint8_t> DefaultAlarmDecoderRecord();
void PutLinkagePageRecords(ConfigStore& store, const DeviceProfile& profile);

}  // namespace tavix::devsim
