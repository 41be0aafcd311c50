/*
 * Builds alarm settings from a device profile at the moment they are read. AlarmDefaultRecord
 * picks the builder by command, channel and device type, and each builder starts from a zeroed
 * record, so a field it does not set reads as zero. The same settings exist in three forms: one
 * large record, entry records with an array per kind, and JSON text per channel. Each form has its
 * own linkage writer (Linkage, EntryLinkage, Handler), while AllDay serves all three, so a changed
 * default has to be changed in every form.
 */
#include "sim/devsim/AlarmPageRecords.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigLayouts.h"
#include "sdk/devproto/ConfigPackets.h"

namespace tavix::devsim {

namespace {

namespace l = devproto::layout::alarm;
using devproto::WriteU32;

// Section 0 of every day: on, 00:00:00 to 23:59:59.
void AllDay(uint8_t* schedule) {
  // The seven words are the on flag, the start time and the end time. Days lie six sections apart,
  // so day 2 starts at 12 * kSectionSize; sections 1 to 5 of a day keep the zeros of the caller's
  // buffer.
  for (size_t day = 0; day < 7; ++day) {
    uint8_t* section = schedule + day * 6 * l::kSectionSize;
    const uint32_t words[] = {1, 0, 0, 0, 23, 59, 59};
    for (size_t w = 0; w < 7; ++w) WriteU32(section + 4 * w, words[w]);
  }
}

// The channel is zero-based, and -1 stands for a linkage that records no channel. The mask tells
// which actions are supported and the flags which are on; extraFlags adds to recording and alarm
// output and does not replace them.
void Linkage(uint8_t* link, int channel, uint32_t extraFlags = 0) {
  WriteU32(link + l::kLinkMask, l::kAllActions);
  WriteU32(link + l::kLinkFlags, l::kActionRecord | l::kActionAlarmOut | extraFlags);
  link[l::kLinkAlarmOut] = 1;
  WriteU32(link + l::kLinkAlarmLatch, 10);
  // The test must come before the cast: -1 as size_t would be an enormous offset.
  if (channel >= 0 && channel < l::kEntries) link[l::kLinkRecord + static_cast<size_t>(channel)] = 1;
  WriteU32(link + l::kLinkRecordLatch, 10);
}

namespace h = l::handler;
namespace wr = webjson::records;

// Same settings as Linkage, but each action has a supported field and an on field of its own, and
// the channels to record are bits of one word: channel 4 gives 1 << 4 = 16.
void Handler(uint8_t* handler, int channel, uint32_t extraFlags = 0) {
  const uint32_t on = l::kActionRecord | l::kActionAlarmOut | extraFlags;
  for (const h::Action& a : h::kActions) {
    handler[a.supported] = 1;
    WriteU32(handler + a.on, (on & a.bit) != 0 ? 1 : 0);
  }
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such channels
  // give an empty mask.
  WriteU32(handler + h::kRecordMask, channel >= 0 && channel < 32 ? 1u << channel : 0);
  WriteU32(handler + h::kAlarmOutMask, 1);
  WriteU32(handler + h::kRecordLatch, 10);
  WriteU32(handler + h::kAlarmLatch, 10);
}

// Turns a packed record into its JSON text, without the ending NUL; a failed conversion gives an
// empty vector.
std::vector<uint8_t> AlarmJsonText(const char* name, const void* record, size_t size) {
  std::string text(WEBJSON_MAX_TEXT, '\0');
  if (!WEB_CLIENT_PacketData(name, static_cast<const uint8_t*>(record), static_cast<uint32_t>(size), text.data(),
                             WEBJSON_MAX_TEXT))
    return {};
  // The buffer was made at the largest size, so it is cut at the first NUL to leave only the text.
  text.resize(std::strlen(text.c_str()));
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A channel's named alarm or detection record; none for names of other records and for
// inputs past the profile's.
std::optional<std::vector<uint8_t>> ChannelRecord(const std::string& name, int c, const DeviceProfile& profile) {
  // The records number channels from 1 while c counts from 0: c = 4 is written as 5.
  const uint32_t number = static_cast<uint32_t>(c + 1);
  if (name == "Alarm" || name == "NetAlarm") {
    if (c >= profile.alarmInputs) return std::nullopt;
    wr::AlarmRecord r{};
    r.channel = number;
    r.enable = 1;
    r.sensorType = 1;
    // Inputs are linked to channel index 0, whatever their own number; only the second input of
    // "Alarm" gets bit 9, not that of "NetAlarm".
    Handler(r.handler, 0, name == "Alarm" && c == 1 ? l::kActionBit9 : 0);
    AllDay(r.schedule);
    return AlarmJsonText(name.c_str(), &r, sizeof r);
  }
  if (name == "MotionDetect") {
    wr::MotionDetectRecord m{};
    m.channel = number;
    m.enable = 1;
    m.sensitivity = 3;
    m.regionRows = 12;
    m.regionColumns = 16;
    // Marks rows 4 to 7 and columns 5 to 10, 24 cells. Rows lie 32 cells apart although 16 columns
    // are in use, so the first cell is 4 * 32 + 5 = 133 and the last 7 * 32 + 10 = 234.
    for (size_t row = 4; row < 8; ++row)
      for (size_t col = 5; col < 11; ++col) m.region[row * 32 + col] = 1;
    Handler(m.handler, c);
    AllDay(m.schedule);
    return AlarmJsonText("MotionDetect", &m, sizeof m);
  }
  if (name == "LossDetect") {
    wr::LossDetectRecord loss{};
    loss.channel = number;
    loss.enable = 1;
    Handler(loss.handler, c);
    AllDay(loss.schedule);
    return AlarmJsonText("LossDetect", &loss, sizeof loss);
  }
  if (name == "BlindDetect") {
    wr::BlindDetectRecord blind{};
    blind.channel = number;
    // The enable field is left at zero: blind detection has a level but starts switched off,
    // unlike motion and loss.
    blind.level = 2;
    Handler(blind.handler, c);
    AllDay(blind.schedule);
    return AlarmJsonText("BlindDetect", &blind, sizeof blind);
  }
  return std::nullopt;
}

namespace e = l::entries;

// Does what Linkage does at the offsets of the entry layout; the two must stay in step for the
// forms to agree.
void EntryLinkage(uint8_t* link, int channel, uint32_t extraFlags = 0) {
  WriteU32(link + e::kMask, l::kAllActions);
  WriteU32(link + e::kFlags, l::kActionRecord | l::kActionAlarmOut | extraFlags);
  link[e::kAlarmOut] = 1;
  WriteU32(link + e::kAlarmLatch, 10);
  if (channel >= 0 && channel < e::kCount) link[e::kRecord + static_cast<size_t>(channel)] = 1;
  WriteU32(link + e::kRecordLatch, 10);
}

// Types 28 and 31: the entry records.
std::optional<std::vector<uint8_t>> EntryRecord(uint16_t wanted, const DeviceProfile& profile) {
  // The caps keep the loops inside buffers of kCount entries; a profile with more inputs or
  // channels gets only the first kCount.
  const int inputs = std::min<int>(profile.alarmInputs, e::kCount);
  const int channels = std::min<int>(profile.channels, e::kCount);
  // Local and network inputs differ only in the extra flags of the second entry, so one loop
  // builds either and returns once the wanted one is complete.
  for (uint16_t command : {e::kLocalInputs, e::kNetInputs}) {
    std::vector<uint8_t> r(e::kInputEntry * e::kCount, 0);
    for (int i = 0; i < inputs; ++i) {
      uint8_t* entry = r.data() + e::kInputEntry * static_cast<size_t>(i);
      entry[0] = 1;
      entry[1] = 1;
      AllDay(entry + e::kInputSchedule);
      // Bits 8 (buzzer) and 9 on the second local input: no control shows them here.
      EntryLinkage(entry + e::kInputLinkage, 0,
                   command == e::kLocalInputs && i == 1 ? l::kActionBuzzer | l::kActionBit9 : 0);
    }
    if (command == wanted) return r;
  }
  std::vector<uint8_t> motion(e::kMotionEntry * e::kCount, 0);
  std::vector<uint8_t> loss(e::kDetectEntry * e::kCount, 0), blind(e::kDetectEntry * e::kCount, 0);
  for (int c = 0; c < channels; ++c) {
    uint8_t* m = motion.data() + e::kMotionEntry * static_cast<size_t>(c);
    m[0] = 1;
    devproto::WriteU16(m + 2, 3);
    devproto::WriteU16(m + 4, 12);
    devproto::WriteU16(m + 6, 16);
    for (size_t row = 4; row < 8; ++row)
      for (size_t col = 5; col < 11; ++col) m[e::kMotionRegion + row * 32 + col] = 1;
    AllDay(m + e::kMotionSchedule);
    EntryLinkage(m + e::kMotionLinkage, c);
    for (std::vector<uint8_t>* record : {&loss, &blind}) {
      uint8_t* d = record->data() + e::kDetectEntry * static_cast<size_t>(c);
      // The address of the vector tells the two records apart: loss starts enabled, blind starts
      // disabled with level 2.
      d[0] = record == &loss ? 1 : 0;
      if (record == &blind) d[1] = 2;
      AllDay(d + e::kDetectSchedule);
      EntryLinkage(d + e::kDetectLinkage, c, record == &blind && c == 0 ? l::kActionBit9 : 0);
    }
  }
  if (wanted == e::kMotion) return motion;
  if (wanted == e::kLoss) return loss;
  if (wanted == e::kBlind) return blind;
  return std::nullopt;
}

// Types 28 and 31: the disk and network abnormities and the IP conflict, watched, each
// linkage supporting every action; the disk error and the network error also have PTZ on.
std::optional<std::vector<uint8_t>> AbnormityRecord(uint16_t wanted) {
  namespace b = l::abnormity;
  if (wanted == b::kDisk) {
    std::vector<uint8_t> r(b::kDiskSize, 0);
    // The three disk conditions share one layout at different base offsets. No channel belongs to
    // a disk, hence the -1.
    for (size_t at : {b::kNoDisk, b::kLowDisk, b::kDiskError}) {
      r[at + b::kEnable] = 1;
      AllDay(r.data() + at + b::kSchedule);
      EntryLinkage(r.data() + at + b::kLinkage, -1, at == b::kDiskError ? l::kActionPtz : 0);
    }
    r[b::kLowDisk + b::kLowerLimit] = 10;
    return r;
  }
  if (wanted == b::kNet) {
    std::vector<uint8_t> r(b::kNetSize, 0);
    r[0] = 1;
    EntryLinkage(r.data() + b::kNetLinkage, -1, l::kActionPtz);
    return r;
  }
  if (wanted == l::ipconflict::kConfig) {
    std::vector<uint8_t> r(l::ipconflict::kSize, 0);
    WriteU32(r.data() + l::ipconflict::kEnable, 1);
    Linkage(r.data() + l::ipconflict::kLinkage, -1);
    return r;
  }
  return std::nullopt;
}

// The alarm centre: reporting on to a loopback host, daily at 08:00.
std::vector<uint8_t> AlarmCenterRecord() {
  namespace c = l::center;
  std::vector<uint8_t> r(c::kSize, 0);
  r[c::kEnable] = 1;
  devproto::WriteU16(r.data() + c::kHostPort, 6000);
  const char host[] = "127.0.0.1";
  // sizeof counts the ending NUL, so 10 bytes are copied.
  std::memcpy(r.data() + c::kHostIp, host, sizeof host);
  WriteU32(r.data() + c::kTimeSupported, 1);
  WriteU32(r.data() + c::kReportDay, 1);
  WriteU32(r.data() + c::kReportHour, 8);
  return r;
}

}  // namespace

std::vector<uint8_t> DefaultAlarmRecord(const DeviceProfile& profile) {
  std::vector<uint8_t> r(l::kSize, 0);
  uint8_t* d = r.data();
  // A profile may have more inputs than the record has entries; those past kEntries are left out
  // rather than written over the next section.
  const int inputs = std::min<int>(profile.alarmInputs, l::kEntries);
  const int channels = std::min<int>(profile.channels, l::kEntries);
  for (int i = 0; i < inputs; ++i) {
    // Both input tables have the same entry layout, so only the base offset changes; the
    // comparison with kInputs keeps bit 9 to the local table.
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
  // Disk events are linked to output 1 but record no channel.
  for (size_t at : {l::kNoDisk, l::kLowDisk, l::kDiskError}) {
    AllDay(d + at + l::kEventSchedule);
    Linkage(d + at + l::kEventLinkage, -1);
  }
  d[l::kLowDisk + l::kEventSensitivity] = 10;
  Linkage(d + l::kNetError + l::kNetErrorLinkage, -1);
  return r;
}

// The tests run from device-wide records to channel ones. The large record and the alarm centre
// are answered for any device type, the entry and abnormity records only for types 28 and 31, and
// the channel records only for devices that keep settings per channel.
std::optional<std::vector<uint8_t>> AlarmDefaultRecord(uint16_t command, int channel, const DeviceProfile& profile) {
  if (command == l::kConfig && channel == devproto::kDeviceWide) return DefaultAlarmRecord(profile);
  const bool entries = profile.deviceType == 28 || profile.deviceType == 31;
  if (entries && channel == devproto::kDeviceWide && command >= e::kLocalInputs && command <= e::kBlind)
    return EntryRecord(command, profile);
  // AbnormityRecord gives none for a command it does not know, and the search then goes on to the
  // alarm centre.
  if (entries && channel == devproto::kDeviceWide)
    if (auto abnormity = AbnormityRecord(command)) return abnormity;
  if (command == l::center::kConfig && channel == devproto::kDeviceWide) return AlarmCenterRecord();
  const auto per = profile.functionEntries.find(30);
  // Both conditions are needed: with function 30 set, a 16-channel device still has no channel
  // records, while a 32-channel one has them.
  const bool perChannel = per != profile.functionEntries.end() && per->second != 0 && profile.channels > 16;
  const auto* info = devproto::json::ByCommand(command);
  // The limit of 32 keeps the channel within the bits of Handler's record mask.
  if (!perChannel || !info || channel < 0 || channel >= std::min<int>(profile.channels, 32)) return std::nullopt;
  return ChannelRecord(info->name, channel, profile);
}

}  // namespace tavix::devsim
