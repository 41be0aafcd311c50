#include "sim/devsim/AlarmPageRecords.h"

#include <algorithm>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigLayouts.h"
#include "sdk/devproto/ConfigPackets.h"

namespace tavix::devsim {

namespace {

namespace l = devproto::layout::alarm;
using devproto::WriteU32;

// Section 0 of every day: on, 00:00:00 to 23:59:59.
void AllDay(uint8_t* schedule) {
  for (size_t day = 0; day < 7; ++day) {
    uint8_t* section = schedule + day * 6 * l::kSectionSize;
    const uint32_t words[] = {1, 0, 0, 0, 23, 59, 59};
    for (size_t w = 0; w < 7; ++w) WriteU32(section + 4 * w, words[w]);
  }
}

void Linkage(uint8_t* link, int channel, uint32_t extraFlags = 0) {
  WriteU32(link + l::kLinkMask, l::kAllActions);
  WriteU32(link + l::kLinkFlags, l::kActionRecord | l::kActionAlarmOut | extraFlags);
  link[l::kLinkAlarmOut] = 1;
  WriteU32(link + l::kLinkAlarmLatch, 10);
  if (channel >= 0 && channel < l::kEntries) link[l::kLinkRecord + static_cast<size_t>(channel)] = 1;
  WriteU32(link + l::kLinkRecordLatch, 10);
}

}  // namespace

std::vector<uint8_t> DefaultAlarmRecord(const DeviceProfile& profile) {
  std::vector<uint8_t> r(l::kSize, 0);
  uint8_t* d = r.data();
  const int inputs = std::min<int>(profile.alarmInputs, l::kEntries);
  const int channels = std::min<int>(profile.channels, l::kEntries);
  for (int i = 0; i < inputs; ++i) {
    for (size_t base : {l::kInputs, l::kNetInputs}) {
      uint8_t* e = d + base + l::kInputEntry * static_cast<size_t>(i);
      e[l::kInputSensor] = 1;
      e[l::kInputEnable] = 1;
      AllDay(e + l::kInputSchedule);
      Linkage(e + l::kInputLinkage, 0, base == l::kInputs && i == 1 ? l::kActionBit9 : 0);
    }
  }
  for (int c = 0; c < channels; ++c) {
    uint8_t* m = d + l::kMotion + l::kMotionEntry * static_cast<size_t>(c);
    m[l::kMotionEnable] = 1;
    devproto::WriteU16(m + l::kMotionSensitivity, 3);
    devproto::WriteU16(m + l::kMotionRows, 12);
    devproto::WriteU16(m + l::kMotionColumns, 16);
    for (size_t row = 4; row < 8; ++row)
      for (size_t col = 5; col < 11; ++col) m[l::kMotionRegion + row * 32 + col] = 1;
    AllDay(m + l::kMotionSchedule);
    Linkage(m + l::kMotionLinkage, c);
    for (size_t base : {l::kLoss, l::kBlind}) {
      uint8_t* e = d + base + l::kEventEntry * static_cast<size_t>(c);
      e[l::kEventEnable] = base == l::kLoss ? 1 : 0;
      if (base == l::kBlind) e[l::kEventSensitivity] = 2;
      AllDay(e + l::kEventSchedule);
      Linkage(e + l::kEventLinkage, c);
    }
  }
  for (size_t at : {l::kNoDisk, l::kLowDisk, l::kDiskError}) {
    AllDay(d + at + l::kEventSchedule);
    Linkage(d + at + l::kEventLinkage, -1);
  }
  d[l::kLowDisk + l::kEventSensitivity] = 10;
  Linkage(d + l::kNetError + l::kNetErrorLinkage, -1);
  return r;
}

void PutAlarmPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  if (!store.Get(l::kConfig, devproto::kDeviceWide)) store.Put(l::kConfig, devproto::kDeviceWide, DefaultAlarmRecord(profile));
}

}  // namespace tavix::devsim
