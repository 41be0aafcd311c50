// Alarm page records: the legacy whole-device alarm record, the per-channel alarm records,
// wireless, audio, conflict, abnormity and static-detection records.
#include "controls/paramdesk/model/ConvertAlarm.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "controls/paramdesk/model/ConvertPages.h"

namespace tavix::paramdesk {

using bytes::Get;
using bytes::Put;
using bytes::Span;

namespace {

// Moves alarm settings between the device's config records and a common page layout made of equal
// blocks, one per input, channel or abnormity. BuildAlarmPage picks the source record by page
// command and, for some pages, by the per-channel mode, and returns the number of a record that
// still has to be fetched. MergeAlarmPage goes the other way; whole-record merges lay down the
// cached record first and then overwrite the fields the page edits. Linkages come in three forms,
// the page's own, a 16-channel form and the handler form, and each conversion pair shares its
// offset tables so both directions stay in step.
constexpr size_t kBlock = sizeof(AlarmEventBlock);
constexpr size_t kLink = offsetof(AlarmEventBlock, linkage);
constexpr size_t kEnable = offsetof(AlarmEventBlock, enable);
constexpr size_t kSensor = offsetof(AlarmEventBlock, sensorType);
constexpr size_t kLowerLimit = offsetof(AlarmEventBlock, lowerLimitPct);
constexpr size_t kRows = offsetof(AlarmEventBlock, regionRows);
constexpr size_t kCols = offsetof(AlarmEventBlock, regionCols);
constexpr size_t kRegion = offsetof(AlarmEventBlock, region);
constexpr size_t kBlockTail = offsetof(AlarmEventBlock, reserved2772);

// Blocks of a group lie back to back, so block 2 starts at group + 2 * kBlock.
constexpr size_t Block(size_t group, int i) { return group + kBlock * static_cast<size_t>(i); }
constexpr size_t kLocal = offsetof(AlarmPageRecord, localAlarmIn);
constexpr size_t kAbnormity = offsetof(AlarmPageRecord, abnormity);
constexpr size_t kNet = offsetof(AlarmPageRecord, netAlarmIn);
constexpr size_t kWireless = offsetof(AlarmPageRecord, wirelessAlarmIn);
constexpr size_t kAudio = offsetof(AlarmPageRecord, audioAlarm);
constexpr size_t kMotion = offsetof(AlarmPageRecord, motionDetect);
constexpr size_t kLoss = offsetof(AlarmPageRecord, videoLoss);
constexpr size_t kBlind = offsetof(AlarmPageRecord, blindDetect);
constexpr size_t kStatic = offsetof(AlarmPageRecord, staticDetect);
constexpr size_t kTable = offsetof(AlarmPageRecord, wirelessTable);

// --- linkage forms over bytes ---

// The 16-channel form's fields: linkage offset, form offset, length (entries 0..15 only).
struct Form16Field {
  // All three are byte counts or byte offsets, and the same row serves both directions.
  uint16_t linkage, form, length;
};
constexpr Form16Field kForm16[] = {{0, 0, 8},     {8, 8, 16},    {44, 28, 16},  {80, 48, 16}, {112, 64, 16},
                                   {144, 80, 128}, {404, 212, 16}, {40, 24, 4},   {76, 44, 4},  {400, 208, 4},
                                   {436, 228, 4},  {440, 232, 4},  {444, 236, 1}};

// Writes just the bytes named in the table. Entries 16..31 of each channel list keep what the page
// buffer held before.
void From16(uint8_t* l, const uint8_t* f) {
  for (const Form16Field& x : kForm16) std::memcpy(l + x.linkage, f + x.form, x.length);
}

// Settings for channels 16..31 have no place in this form and are left out of the save.
void To16(uint8_t* f, const uint8_t* l) {
  for (const Form16Field& x : kForm16) std::memcpy(f + x.form, l + x.linkage, x.length);
}

// Action bit, its supported byte and its on word in the handler.
struct HandlerAction {
  // The handler keeps each action as two separate fields, where the linkage packs them as one bit
  // in each of two words.
  uint8_t bit;
  uint16_t supported, on;
};
// Bit 7 has no row: reading a handler leaves it clear in both linkage words, and writing one
// ignores it.
constexpr HandlerAction kHandlerActions[] = {{0, 17, 640}, {1, 1, 48},  {2, 8, 596},  {3, 16, 636}, {4, 10, 608},
                                             {5, 15, 632}, {6, 4, 64},  {8, 18, 644}, {9, 19, 648}, {10, 11, 620}};
// Channel entries of the linkage ← bit masks of the handler.
constexpr std::pair<uint16_t, uint16_t> kHandlerMasks[] = {{8, 56}, {44, 40}, {80, 612}, {112, 600}};
// Latch words and single bytes: linkage offset, handler offset.
constexpr std::pair<uint16_t, uint16_t> kHandlerWords[] = {{40, 68}, {76, 52}, {400, 664}, {440, 652}};
// In the handler each of these bytes has its own offset; in the linkage 436..439 are neighbours.
constexpr std::pair<uint16_t, uint16_t> kHandlerBytes[] = {{438, 628}, {439, 660}, {436, 684}, {437, 680}, {444, 668}};

// Both linkage words are rebuilt from zero. With handler byte 10 and the word at 608 non-zero, for
// instance, bit 4 is set in each, which is 0x10. Linkage bytes 404..435 have no source in the
// handler and are not touched.
void FromNew(uint8_t* l, const uint8_t* h) {
  uint32_t mask = 0, flags = 0;
  for (const HandlerAction& a : kHandlerActions) {
    if (h[a.supported] != 0) mask |= 1u << a.bit;
    if (Get<uint32_t>(h, a.on) != 0) flags |= 1u << a.bit;
  }
  Put<uint32_t>(l, 0, mask);
  Put<uint32_t>(l, 4, flags);
  for (const auto& [entries, word] : kHandlerMasks) {
    const uint32_t bits = Get<uint32_t>(h, word);
    // Spreads one mask over 32 byte entries: 0x5 sets entries 0 and 2 to 1 and the other thirty to
    // 0.
    for (int k = 0; k < 32; ++k) l[entries + k] = (bits >> k) & 1u;
  }
  for (const auto& [at, from] : kHandlerWords) Put<uint32_t>(l, at, Get<uint32_t>(h, from));
  for (const auto& [at, from] : kHandlerBytes) l[at] = h[from];
  // The full 256 bytes are carried here, twice what the 16-channel form holds.
  std::memcpy(l + 144, h + 84, 256);
}

// The reverse of FromNew, over the same tables. Handler bytes that no table names are not written,
// so they keep the content of the save buffer.
void ToNew(uint8_t* h, const uint8_t* l) {
  const uint32_t mask = Get<uint32_t>(l, 0), flags = Get<uint32_t>(l, 4);
  for (const HandlerAction& a : kHandlerActions) {
    h[a.supported] = (mask >> a.bit) & 1u;
    Put<uint32_t>(h, a.on, (flags >> a.bit) & 1u);
  }
  for (const auto& [entries, word] : kHandlerMasks) {
    uint32_t bits = 0;
    // Any non-zero entry counts as set, so an entry of 7 is saved as one bit and reads back as 1.
    for (int k = 0; k < 32; ++k)
      if (l[entries + k] != 0) bits |= 1u << k;
    Put<uint32_t>(h, word, bits);
  }
  for (const auto& [at, to] : kHandlerWords) Put<uint32_t>(h, to, Get<uint32_t>(l, at));
  // Writes a single byte at each offset; the bytes beside it are left alone.
  for (const auto& [at, to] : kHandlerBytes) h[to] = l[at];
  std::memcpy(h + 84, l + 144, 256);
}

// Bounded forms over the page and record spans.
void Link16In(const Span& page, size_t block, const Span& rec, size_t at) {
  // The converters work on raw pointers, so both ranges are checked first. If either is too short
  // the linkage is skipped without a report to the caller.
  if (page.Holds(block + kLink, sizeof(EventLinkage)) && rec.Holds(at, kLinkage16Size))
    From16(page.data + block + kLink, rec.data + at);
}
void Link16Out(const Span& save, size_t at, const Span& page, size_t block) {
  if (save.Holds(at, kLinkage16Size) && page.Holds(block + kLink, sizeof(EventLinkage)))
    To16(save.data + at, page.data + block + kLink);
}
// The same guard for the handler form, whose size differs from the 16-channel form.
void LinkNewIn(const Span& page, size_t block, const Span& rec, size_t at) {
  if (page.Holds(block + kLink, sizeof(EventLinkage)) && rec.Holds(at, kAlarmHandlerSize))
    FromNew(page.data + block + kLink, rec.data + at);
}
void LinkNewOut(const Span& save, size_t at, const Span& page, size_t block) {
  if (save.Holds(at, kAlarmHandlerSize) && page.Holds(block + kLink, sizeof(EventLinkage)))
    ToNew(save.data + at, page.data + block + kLink);
}
// A block begins with its schedule, so the block offset is also the schedule's offset.
void ScheduleIn(const Span& page, size_t block, const Span& rec, size_t at) { page.CopyFrom(block, rec, at, kScheduleSize); }
void ScheduleOut(const Span& save, size_t at, const Span& page, size_t block) { save.CopyFrom(at, page, block, kScheduleSize); }

// Has to run after the linkage was copied, as the copy overwrites the word cleared here. It clears
// the bit in the first linkage word; the second word, at +4, keeps its bit.
void StripUpload(const Span& page, size_t block, uint8_t deviceType) {
  if (deviceType != 16) return;
  page.Put<uint32_t>(block + kLink, page.Get<uint32_t>(block + kLink) & ~kActionUploadCenter);
}

// Below protocol level 5 the stored value is ignored and the input counts as enabled: level 4 with
// a stored 0 gives 1, level 5 with a stored 0 gives 0. Build and merge both go through this rule
// for the alarm inputs.
uint8_t InputEnable(int32_t protocolLevel, uint32_t stored) { return protocolLevel < 5 ? 1 : static_cast<uint8_t>(stored); }

// The merges read the level at byte 4 and the counts at bytes 9 and 10 back from the page, so an
// edited page must return with this header intact.
void AlarmHeader(ConvertEnv& env, const Span& page) {
  const DeviceSummary& s = env.Summary();
  page.Put<int32_t>(4, s.protocolLevel);
  page.Put<uint8_t>(8, s.deviceType);
  page.Put<uint8_t>(9, s.alarmInCount);
  page.Put<uint8_t>(10, s.videoInCount);
  page.Put<uint8_t>(11, s.alarmOutCount);
  // Isolates bit 4: flags of 0x30 give 1, flags of 0x20 give 0.
  page.Put<uint32_t>(16, (s.capabilitySummary.encodeCapFlags >> 4) & 1u);
  page.CopyFrom(20, env.Record(209), 0, 2048);
}

// Legacy config 7 layout.
constexpr size_t kInputEntry = 1520;
// The local inputs fill 16 * 1520 = 24320 bytes, and the net inputs start right behind them.
constexpr size_t kNetInputs = 24320;
// Sixteen motion entries end at 48644 + 16 * 2548 = 89412, where the loss entries start; sixteen
// of those end at 113732, where the blind entries start.
constexpr size_t kMotionEntries = 48644, kMotionEntry = 2548;
constexpr size_t kLossEntries = 89412, kBlindEntries = 113732;
constexpr size_t kNoDiskAt = 137988, kLowDiskAt = 139572, kDiskErrorAt = 141092, kNetErrorAt = 142612;
// Legacy disk abnormity entries by abnormity block.
constexpr std::pair<int, size_t> kDiskEntries[] = {{kNoDisk, kNoDiskAt}, {kDiskError, kDiskErrorAt}, {kLowDisk, kLowDiskAt}};

// Fills the page for the whole device from config 7. Each group has its own entry layout, so the
// offsets of enable, schedule and linkage change from loop to loop.
void BuildLegacyAlarm(ConvertEnv& env, const Span& page, const Span& rec) {
  const DeviceSummary& s = env.Summary();
  AlarmHeader(env, page);
  page.Put<int32_t>(offsetof(AlarmPageRecord, abnormityValid), 1);
  for (int b = 0; b < 4; ++b) page.Put<uint32_t>(Block(kAbnormity, b) + kBlockTail, 0);
  for (const auto& [b, at] : kDiskEntries) {
    const size_t block = Block(kAbnormity, b);
    page.Put<uint8_t>(block + kEnable, rec.Get<uint8_t>(at));
    ScheduleIn(page, block, rec, at + 4);
    Link16In(page, block, rec, at + 1180);
  }
  // The limit is the second byte of the low-space entry, directly behind its enable byte.
  page.Put<uint8_t>(Block(kAbnormity, kLowDisk) + kLowerLimit, rec.Get<uint8_t>(kLowDiskAt + 1));
  page.Put<uint8_t>(Block(kAbnormity, kNetError) + kEnable, rec.Get<uint8_t>(kNetErrorAt));
  // This linkage sits at +4, where the disk entries have their schedule; no schedule is read for
  // the network error.
  Link16In(page, Block(kAbnormity, kNetError), rec, kNetErrorAt + 4);

  // The record has 16 entries per group, so a device with 32 inputs still gets blocks 0..15 only.
  for (int i = 0; i < std::min<int>(s.alarmInCount, 16); ++i) {
    for (const auto& [group, entries] : {std::pair{kLocal, size_t{0}}, std::pair{kNet, kNetInputs}}) {
      // Input 2 is read at 3040 in the local group and at 24320 + 3040 = 27360 in the net group.
      const size_t block = Block(group, i), at = entries + kInputEntry * i;
      // Input entries keep the enable at +5 and the sensor type at +4, unlike the motion, loss and
      // blind entries, whose enable is the first byte.
      page.Put<uint8_t>(block + kEnable, InputEnable(s.protocolLevel, rec.Get<uint8_t>(at + 5)));
      page.Put<uint8_t>(block + kSensor, rec.Get<uint8_t>(at + 4));
      ScheduleIn(page, block, rec, at + 8);
      Link16In(page, block, rec, at + 1184);
      StripUpload(page, block, s.deviceType);
    }
    StripUpload(page, Block(kAbnormity, i), s.deviceType);
  }
  for (int i = 0; i < std::min<int>(s.videoInCount, 16); ++i) {
    // Channel 1 starts at 48644 + 2548 = 51192, and its linkage at 53400.
    const size_t motion = Block(kMotion, i), at = kMotionEntries + kMotionEntry * i;
    page.Put<uint8_t>(motion + kEnable, rec.Get<uint8_t>(at));
    page.Put<uint8_t>(motion + kSensor, rec.Get<uint8_t>(at + 2));
    page.Put<int16_t>(motion + kRows, rec.Get<int16_t>(at + 4));
    page.Put<int16_t>(motion + kCols, rec.Get<int16_t>(at + 6));
    page.CopyFrom(motion + kRegion, rec, at + 8, 1024);
    ScheduleIn(page, motion, rec, at + 1032);
    Link16In(page, motion, rec, at + 2208);
    for (const auto& [group, entries] : {std::pair{kLoss, kLossEntries}, std::pair{kBlind, kBlindEntries}}) {
      const size_t block = Block(group, i), entry = entries + kInputEntry * i;
      page.Put<uint8_t>(block + kEnable, rec.Get<uint8_t>(entry));
      // Loss entries carry no sensor value, so the block's field is left alone for them.
      if (group == kBlind) page.Put<uint8_t>(block + kSensor, rec.Get<uint8_t>(entry + 1));
      ScheduleIn(page, block, rec, entry + 4);
      Link16In(page, block, rec, entry + 1180);
      StripUpload(page, block, s.deviceType);
    }
    StripUpload(page, motion, s.deviceType);
  }
}

// Saves one part of the page: 1 writes motion, loss and blind, 2 writes the abnormities, any other
// value the alarm inputs.
void MergeLegacyAlarm(ConvertEnv& env, const Span& save, const Span& page, int32_t part) {
  // The whole record goes back to the device, so the parts not being saved must carry their cached
  // values instead of zeros.
  save.CopyFrom(0, env.Record(7), 0, save.size);
  const int32_t level = page.Get<int32_t>(4);
  if (part == 1) {
    // The count is the page's own from its header, capped at the 16 entries of the record.
    for (int i = 0; i < std::min<int>(page.Get<uint8_t>(10), 16); ++i) {
      const size_t motion = Block(kMotion, i), at = kMotionEntries + kMotionEntry * i;
      save.Put<uint8_t>(at, page.Get<uint8_t>(motion + kEnable));
      // Written as 16 bits although the page holds a byte, which also clears the byte at +3.
      save.Put<uint16_t>(at + 2, page.Get<uint8_t>(motion + kSensor));
      // The row and column counts at +4 and +6 are not taken from the page; they stay as cached.
      save.CopyFrom(at + 8, page, motion + kRegion, 1024);
      ScheduleOut(save, at + 1032, page, motion);
      Link16Out(save, at + 2208, page, motion);
      for (const auto& [group, entries] : {std::pair{kLoss, kLossEntries}, std::pair{kBlind, kBlindEntries}}) {
        const size_t block = Block(group, i), entry = entries + kInputEntry * i;
        save.Put<uint8_t>(entry, page.Get<uint8_t>(block + kEnable));
        if (group == kBlind) save.Put<uint8_t>(entry + 1, page.Get<uint8_t>(block + kSensor));
        ScheduleOut(save, entry + 4, page, block);
        Link16Out(save, entry + 1180, page, block);
      }
    }
    return;
  }
  if (part == 2) {
    // On these devices the page's no-disk block is stored in the network error entry, and the rest
    // of the record stays as cached.
    if (env.cache.IsNveDevice()) {
      const size_t block = Block(kAbnormity, kNoDisk);
      save.Put<uint8_t>(kNetErrorAt, page.Get<uint8_t>(block + kEnable));
      Link16Out(save, kNetErrorAt + 4, page, block);
      return;
    }
    for (const auto& [b, at] : kDiskEntries) {
      const size_t block = Block(kAbnormity, b);
      save.Put<uint8_t>(at, page.Get<uint8_t>(block + kEnable));
      ScheduleOut(save, at + 4, page, block);
      Link16Out(save, at + 1180, page, block);
    }
    save.Put<uint8_t>(kLowDiskAt + 1, page.Get<uint8_t>(Block(kAbnormity, kLowDisk) + kLowerLimit));
    save.Put<uint8_t>(kNetErrorAt, page.Get<uint8_t>(Block(kAbnormity, kNetError) + kEnable));
    Link16Out(save, kNetErrorAt + 4, page, Block(kAbnormity, kNetError));
    return;
  }
  for (int i = 0; i < std::min<int>(page.Get<uint8_t>(9), 16); ++i) {
    for (const auto& [group, entries] : {std::pair{kLocal, size_t{0}}, std::pair{kNet, kNetInputs}}) {
      const size_t block = Block(group, i), at = entries + kInputEntry * i;
      // The forced enable applies to saves too: below level 5 a 1 is sent whatever the page shows.
      save.Put<uint8_t>(at + 5, InputEnable(level, page.Get<uint8_t>(block + kEnable)));
      save.Put<uint8_t>(at + 4, page.Get<uint8_t>(block + kSensor));
      ScheduleOut(save, at + 8, page, block);
      Link16Out(save, at + 1184, page, block);
    }
  }
}

// Per-channel records 400..404: slice size and field offsets.
struct ChannelLayout {
  // All field offsets count from the start of the channel's slice.
  int32_t config;
  size_t slice, group;
  size_t enable, sensor, handler, schedule;  // 0 sensor: none
};
// The handler takes 696 bytes and the schedule 1176, which closes each slice. For 402: the region
// ends at 20 + 1024 = 1044, the handler at 1740 and the schedule at 2916, the slice size. A
// changed offset has to keep such a sum right.
constexpr ChannelLayout kChannelLayouts[] = {
    {400, 1920, kLocal, 4, 44, 48, 744},
    {401, 1920, kNet, 4, 44, 48, 744},
    {402, 2916, kMotion, 4, 8, 1044, 1740},
    {403, 1880, kLoss, 4, 0, 8, 704},
    {404, 1884, kBlind, 4, 8, 12, 708},
};
// Null for a config command outside 400..404; the merge relies on that to skip such a save.
const ChannelLayout* Layout(int32_t config) {
  for (const ChannelLayout& l : kChannelLayouts)
    if (l.config == config) return &l;
  return nullptr;
}
// Entries are 700 bytes, a 4-byte enable and a 696-byte handler. The low-space entry has 4 more
// for its limit, so the next one starts at 2104 and not at 2100.
constexpr size_t kStoragePart[] = {0, 700, 1400, 2104, 2804};  // no disk, failure, low space, net, IP

void ChannelIn(ConvertEnv& env, const ChannelLayout& l, const Span& page, int c) {
  const DeviceSummary& s = env.Summary();
  const Span rec = env.Record(l.config);
  // Channel 3 of config 402 starts at 3 * 2916 = 8748.
  const size_t block = Block(l.group, c), at = l.slice * static_cast<size_t>(c);
  const uint32_t enable = rec.Get<uint32_t>(at + l.enable);
  const bool input = l.config == 400 || l.config == 401;
  // The slices store 32-bit values where the page has bytes, so just the low byte is kept.
  page.Put<uint8_t>(block + kEnable, input ? InputEnable(s.protocolLevel, enable) : static_cast<uint8_t>(enable));
  if (l.sensor != 0) page.Put<uint8_t>(block + kSensor, static_cast<uint8_t>(rec.Get<uint32_t>(at + l.sensor)));
  if (l.config == 402) {
    // Narrowed to the page's 16-bit fields; the merge widens them again.
    page.Put<int16_t>(block + kRows, static_cast<int16_t>(rec.Get<uint32_t>(at + 12)));
    page.Put<int16_t>(block + kCols, static_cast<int16_t>(rec.Get<uint32_t>(at + 16)));
    page.CopyFrom(block + kRegion, rec, at + 20, 1024);
  }
  ScheduleIn(page, block, rec, at + l.schedule);
  LinkNewIn(page, block, rec, at + l.handler);
  StripUpload(page, block, s.deviceType);
}

// The part decides which records are needed, and all of them are checked before anything is
// written to the page. With an unknown or empty part nothing is needed and the page gets its
// header alone.
int32_t BuildChannelAlarm(ConvertEnv& env, const Span& page, int32_t c, std::string_view part) {
  const DeviceSummary& s = env.Summary();
  static constexpr int32_t kAlarmNeeds[] = {400, 401}, kMotionNeeds[] = {402, 403, 404}, kErrNeeds[] = {405};
  std::span<const int32_t> needs;
  if (part == "FACE_ALARM")
    needs = kAlarmNeeds;
  else if (part == "FACE_MOTION")
    needs = kMotionNeeds;
  else if (part == "FACE_ERR")
    needs = kErrNeeds;
  // The abnormity part belongs to the device as a whole, so neither the channel range nor the
  // loaded marks apply to it.
  const bool channelPart = part != "FACE_ERR" && !needs.empty();
  // An out-of-range channel is answered with a record to fetch instead of 0, so it does not pass
  // for a finished build.
  if (channelPart && (c < 0 || c >= kMaxChannels)) return needs.front();
  for (int32_t config : needs)
    if (!env.Record(config) || (channelPart && !env.cache.ChannelLoaded(config, c))) return config;
  if (!page) return 0;
  AlarmHeader(env, page);
  page.Put<int32_t>(offsetof(AlarmPageRecord, abnormityValid), 1);
  if (part == "FACE_ERR") {
    const Span rec = env.Record(405);
    for (int b = 0; b < 5; ++b) {
      const size_t block = Block(kAbnormity, b), at = kStoragePart[b];
      page.Put<uint32_t>(block + kBlockTail, 0);
      page.Put<uint8_t>(block + kEnable, static_cast<uint8_t>(rec.Get<uint32_t>(at)));
      // The low-space entry keeps its limit at +4, which moves its handler to +8.
      LinkNewIn(page, block, rec, at + (b == kLowDisk ? 8 : 4));
    }
    // 1404 is the low-space entry at 1400 plus 4.
    page.Put<uint8_t>(Block(kAbnormity, kLowDisk) + kLowerLimit, static_cast<uint8_t>(rec.Get<uint32_t>(1404)));
    return 0;
  }
  for (int32_t config : needs) ChannelIn(env, *Layout(config), page, c);
  if (part == "FACE_ALARM") StripUpload(page, Block(kAbnormity, c), s.deviceType);
  return 0;
}

// Per-channel alarm saves (79..83 → 400..404): the marked slices only, the rest zero.
void MergeChannelAlarm(ConvertEnv& env, const ChannelLayout& l, const Span& save, const Span& page,
                       const uint32_t* marks) {
  // Taken from the page header, so the forced enable follows the level the page was built with.
  const int32_t level = page.Get<int32_t>(4);
  const bool input = l.config == 400 || l.config == 401;
  // Alarm input records are counted by the page's alarm inputs, motion, loss and blind records by
  // its video inputs.
  const int count = input ? page.Get<uint8_t>(9) : page.Get<uint8_t>(10);
  MergeMarkedSlices(env, l.config, save, l.slice, marks, count, [&](int c, size_t at) {
    const size_t block = Block(l.group, c);
    const uint8_t enable = page.Get<uint8_t>(block + kEnable);
    // Saved as a full 32-bit word, so its upper three bytes become zero.
    save.Put<uint32_t>(at + l.enable, input ? InputEnable(level, enable) : enable);
    if (l.sensor != 0) save.Put<uint32_t>(at + l.sensor, page.Get<uint8_t>(block + kSensor));
    if (l.config == 402) {
      save.CopyFrom(at + 20, page, block + kRegion, 1024);
      // Read as unsigned so that widening to 32 bits fills the upper half with zeros and not with
      // the sign.
      save.Put<uint32_t>(at + 12, page.Get<uint16_t>(block + kRows));
      save.Put<uint32_t>(at + 16, page.Get<uint16_t>(block + kCols));
    }
    ScheduleOut(save, at + l.schedule, page, block);
    LinkNewOut(save, at + l.handler, page, block);
    // These saves reach the cache before they are sent.
    env.Record(l.config).CopyFrom(at, save, at, l.slice);
  });
}

// Saves the five abnormities of config 405. The cached record goes in first, so bytes without a
// page field keep their value.
void MergeStorageEvents(ConvertEnv& env, const Span& save, const Span& page) {
  const Span cached = env.Record(405);
  save.CopyFrom(0, cached, 0, save.size);
  for (int b = 0; b < 5; ++b) {
    const size_t block = Block(kAbnormity, b), at = kStoragePart[b];
    save.Put<uint32_t>(at, page.Get<uint8_t>(block + kEnable));
    LinkNewOut(save, at + (b == kLowDisk ? 8 : 4), page, block);
  }
  save.Put<uint32_t>(1404, page.Get<uint8_t>(Block(kAbnormity, kLowDisk) + kLowerLimit));
  // Puts the merged record back into the cache, so a page built next already shows the values
  // being saved.
  cached.CopyFrom(0, save, 0, save.size);
}

// --- wireless (25 / 410), audio (30), conflicts (55, 75), abnormity records (62, 63), static (72) ---

constexpr size_t kWirelessEntries = 5128, kWirelessEntry = 1800;

// Reads config 25 for the whole device or config 410 in per-channel mode. The two records differ
// in entry size and text lengths, but fill the same page table.
void BuildWireless(ConvertEnv& env, const Span& page, const Span& rec, bool perChannel) {
  const DeviceSummary& s = env.Summary();
  AlarmHeader(env, page);
  const size_t table = kTable;
  if (!perChannel) {
    // The third count is at 2566, right behind sixteen 160-byte output entries that start at byte
    // 6. The remotes start at 2567 and end at 5127, just ahead of the input entries at 5128.
    const int32_t counts[3] = {rec.Get<uint8_t>(4), rec.Get<uint8_t>(5), rec.Get<uint8_t>(2566)};
    page.Put<int32_t>(offsetof(AlarmPageRecord, wirelessInCount), counts[0]);
    page.Put<int32_t>(offsetof(AlarmPageRecord, wirelessOutCount), counts[1]);
    page.Put<int32_t>(offsetof(AlarmPageRecord, remoteCount), counts[2]);
    // The counts are repeated at the head of the table, which is where the merge reads them from.
    for (int i = 0; i < 3; ++i) page.Put<int32_t>(table + 4 * i, counts[i]);
    // All 16 table rows are copied whatever the counts say, so unused ones survive an edit and
    // save.
    for (int k = 0; k < 16; ++k) {
      const size_t in = table + 12 + 176 * k, entry = kWirelessEntries + kWirelessEntry * k;
      page.CopyFrom(in, rec, entry + 4, 64);
      page.CopyFrom(in + 64, rec, entry + 76, 64);
      static constexpr std::pair<uint16_t, uint16_t> kWords[] = {{160, 68}, {164, 72}, {168, 144}, {172, 152}};
      for (const auto& [to, from] : kWords) page.Put<uint32_t>(in + to, rec.Get<uint32_t>(entry + from));
      // The table is one run of 176-byte rows behind its 12-byte head: inputs from row 0, outputs
      // from row 32, remotes from row 48. Output 1 is row 33, at 12 + 176 * 33 = 5820.
      const size_t out = table + 12 + 176 * (32 + k), remote = table + 12 + 176 * (48 + k);
      // The two 64-byte fields lie in opposite order in record and page: the record's second one
      // comes first in the row.
      page.CopyFrom(out, rec, 70 + 160 * k, 64);
      page.CopyFrom(out + 64, rec, 6 + 160 * k, 64);
      page.CopyFrom(remote, rec, 2631 + 160 * k, 64);
      page.CopyFrom(remote + 64, rec, 2567 + 160 * k, 64);
    }
    for (int i = 0; i < std::min<int>(counts[0], 16); ++i) {
      const size_t block = Block(kWireless, i), entry = kWirelessEntries + kWirelessEntry * i;
      // The linkage blocks, unlike the table rows, are filled for the counted inputs only.
      page.Put<uint8_t>(block + kEnable, InputEnable(s.protocolLevel, rec.Get<uint8_t>(entry)));
      page.Put<uint8_t>(block + kSensor, rec.Get<uint8_t>(entry + 140));
      ScheduleIn(page, block, rec, entry + 284);
      Link16In(page, block, rec, entry + 1460);
      StripUpload(page, block, s.deviceType);
    }
    return;
  }
  for (int k = 0; k < 32; ++k) {
    const size_t in = table + 12 + 176 * k, entry = 820 * static_cast<size_t>(k);
    // The record has 32 bytes for this field and the row 64, so the row's upper half is not
    // written.
    page.CopyFrom(in, rec, entry + 5, 32);
    page.CopyFrom(in + 64, rec, entry + 37, 64);
    page.Put<uint32_t>(in + 168, rec.Get<uint32_t>(entry + 120));
  }
  // The linkages come from the legacy record (the build asked for it).
  const Span legacy = env.Record(25);
  // The count is read from the page itself, so it has to be in the buffer before this branch runs.
  const int count = std::min(page.Get<int32_t>(offsetof(AlarmPageRecord, wirelessInCount)), 32);
  for (int i = 0; i < count; ++i) {
    const size_t block = Block(kWireless, i);
    page.Put<uint8_t>(block + kEnable, InputEnable(s.protocolLevel, rec.Get<uint8_t>(820 * static_cast<size_t>(i) + 4)));
    // The legacy record ends at input 15; from input 16 on the linkage stays as the buffer had it.
    if (legacy && i < 16) Link16In(page, block, legacy, kWirelessEntries + kWirelessEntry * i + 1460);
    StripUpload(page, block, s.deviceType);
  }
}

// Writes the config 25 layout, the exact counterpart of the whole-device build.
void MergeWireless(ConvertEnv& env, const Span& save, const Span& page) {
  save.CopyFrom(0, env.Record(25), 0, save.size);
  const size_t table = kTable;
  // The stored counts come from the table head and are cut to one byte each, while the loop over
  // the blocks further down goes by wirelessInCount.
  save.Put<uint8_t>(4, static_cast<uint8_t>(page.Get<int32_t>(table)));
  save.Put<uint8_t>(5, static_cast<uint8_t>(page.Get<int32_t>(table + 4)));
  save.Put<uint8_t>(2566, static_cast<uint8_t>(page.Get<int32_t>(table + 8)));
  for (int k = 0; k < 16; ++k) {
    const size_t in = table + 12 + 176 * k, entry = kWirelessEntries + kWirelessEntry * k;
    save.CopyFrom(entry + 4, page, in, 64);
    save.CopyFrom(entry + 76, page, in + 64, 64);
    static constexpr std::pair<uint16_t, uint16_t> kWords[] = {{160, 68}, {164, 72}, {168, 144}, {172, 152}};
    for (const auto& [from, to] : kWords) save.Put<uint32_t>(entry + to, page.Get<uint32_t>(in + from));
    const size_t out = table + 12 + 176 * (32 + k), remote = table + 12 + 176 * (48 + k);
    save.CopyFrom(70 + 160 * k, page, out, 64);
    save.CopyFrom(6 + 160 * k, page, out + 64, 64);
    save.CopyFrom(2631 + 160 * k, page, remote, 64);
    save.CopyFrom(2567 + 160 * k, page, remote + 64, 64);
  }
  // Capped at the record's 16 entries; a zero or negative count writes no block.
  const int count = std::min(page.Get<int32_t>(offsetof(AlarmPageRecord, wirelessInCount)), 16);
  for (int i = 0; i < count; ++i) {
    const size_t block = Block(kWireless, i), entry = kWirelessEntries + kWirelessEntry * i;
    save.Put<uint8_t>(entry, page.Get<uint8_t>(block + kEnable));
    save.Put<uint8_t>(entry + 140, page.Get<uint8_t>(block + kSensor));
    ScheduleOut(save, entry + 284, page, block);
    Link16Out(save, entry + 1460, page, block);
  }
}

// Entry 1 therefore starts at 8 + 1656 = 1664.
constexpr size_t kAudioEntries = 8, kAudioEntry = 1656;

void BuildAudio(ConvertEnv& env, const Span& page, const Span& rec) {
  const DeviceSummary& s = env.Summary();
  AlarmHeader(env, page);
  const uint8_t count = rec.Get<uint8_t>(4);
  // Kept at page byte 12, where MergeAudio finds its loop count.
  page.Put<uint8_t>(12, count);
  for (int i = 0; i < std::min<int>(count, 16); ++i) {
    const size_t block = Block(kAudio, i), entry = kAudioEntries + kAudioEntry * i;
    page.Put<uint8_t>(block + kEnable, InputEnable(s.protocolLevel, rec.Get<uint8_t>(entry)));
    page.Put<int32_t>(block + offsetof(AlarmEventBlock, volumeLow), rec.Get<int32_t>(entry + 4));
    page.Put<int32_t>(block + offsetof(AlarmEventBlock, volumeHigh), rec.Get<int32_t>(entry + 8));
    ScheduleIn(page, block, rec, entry + 140);
    Link16In(page, block, rec, entry + 1316);
    StripUpload(page, block, s.deviceType);
  }
}

// Takes the count from the page, so entries beyond it go back as cached.
void MergeAudio(ConvertEnv& env, const Span& save, const Span& page) {
  save.CopyFrom(0, env.Record(30), 0, save.size);
  for (int i = 0; i < std::min<int>(page.Get<uint8_t>(12), 16); ++i) {
    const size_t block = Block(kAudio, i), entry = kAudioEntries + kAudioEntry * i;
    const int32_t low = page.Get<int32_t>(block + offsetof(AlarmEventBlock, volumeLow));
    const int32_t high = page.Get<int32_t>(block + offsetof(AlarmEventBlock, volumeHigh));
    save.Put<uint8_t>(entry, page.Get<uint8_t>(block + kEnable));
    // Stores the two limits in ascending order even if the page has them swapped: 80 and 20 are
    // saved as 20 and 80.
    save.Put<int32_t>(entry + 4, std::min(low, high));
    save.Put<int32_t>(entry + 8, std::max(low, high));
    ScheduleOut(save, entry + 140, page, block);
    Link16Out(save, entry + 1316, page, block);
  }
}

// The distance between channels; the last field used here, the latch word at +3164, still falls
// inside it.
constexpr size_t kStaticEntry = 3232;

// staticDetect group alone: the page passes the group's address.
void BuildStatic(const Span& group, const Span& rec) {
  // Offsets start at the group itself, not at the alarm page, so kStatic must not be added.
  for (int i = 0; i < 16; ++i) {
    const size_t block = kBlock * static_cast<size_t>(i), entry = kStaticEntry * static_cast<size_t>(i);
    ScheduleIn(group, block, rec, entry + 1032);
    // This record holds the linkage in the page's own form, so it is copied whole and channels
    // 16..31 are kept.
    group.CopyFrom(block + kLink, rec, entry + 2208, sizeof(EventLinkage));
    group.Put<uint8_t>(block + kEnable, rec.Get<uint8_t>(entry));
    group.Put<uint8_t>(block + kSensor, rec.Get<uint8_t>(entry + 2));
    group.Put<uint32_t>(block + offsetof(AlarmEventBlock, staticLatchSec), rec.Get<uint32_t>(entry + 3164));
    group.Put<int16_t>(block + kRows, rec.Get<int16_t>(entry + 4));
    group.Put<int16_t>(block + kCols, rec.Get<int16_t>(entry + 6));
    group.CopyFrom(block + kRegion, rec, entry + 8, 1024);
  }
}

// Mirrors BuildStatic over the same 16 entries; what lies between the named fields comes from the
// cached record.
void MergeStatic(ConvertEnv& env, const Span& save, const Span& group) {
  save.CopyFrom(0, env.Record(72), 0, save.size);
  for (int i = 0; i < 16; ++i) {
    const size_t block = kBlock * static_cast<size_t>(i), entry = kStaticEntry * static_cast<size_t>(i);
    ScheduleOut(save, entry + 1032, group, block);
    save.CopyFrom(entry + 2208, group, block + kLink, sizeof(EventLinkage));
    save.Put<uint8_t>(entry, group.Get<uint8_t>(block + kEnable));
    save.Put<uint16_t>(entry + 2, group.Get<uint8_t>(block + kSensor));
    save.Put<uint32_t>(entry + 3164, group.Get<uint32_t>(block + offsetof(AlarmEventBlock, staticLatchSec)));
    // Rows and columns do go back here, in contrast to the motion part of config 7.
    save.Put<int16_t>(entry + 4, group.Get<int16_t>(block + kRows));
    save.Put<int16_t>(entry + 6, group.Get<int16_t>(block + kCols));
    save.CopyFrom(entry + 8, group, block + kRegion, 1024);
  }
}

// Config 62's blocks by abnormity block: no disk, low disk space, disk error.
constexpr std::pair<int, size_t> kDiskBlocks62[] = {{kNoDisk, 0}, {kLowDisk, 2136}, {kDiskError, 4272}};

}  // namespace

// These four wrappers expose the converters to other code and check no bounds. A 16-channel form
// needs at least 237 bytes, since its last field is the byte at 236.
void LinkageFrom16(EventLinkage& linkage, const uint8_t* form) { From16(reinterpret_cast<uint8_t*>(&linkage), form); }
void LinkageTo16(uint8_t* form, const EventLinkage& linkage) { To16(form, reinterpret_cast<const uint8_t*>(&linkage)); }
void LinkageFromNew(EventLinkage& linkage, const uint8_t* handler) {
  FromNew(reinterpret_cast<uint8_t*>(&linkage), handler);
}
void LinkageToNew(uint8_t* handler, const EventLinkage& linkage) {
  ToNew(handler, reinterpret_cast<const uint8_t*>(&linkage));
}
// memmove allows the two schedules to overlap.
void CopySchedule(uint8_t* dest, const uint8_t* source) { std::memmove(dest, source, kScheduleSize); }

// Returns 0 for a page that is not an alarm page; SaveMergeSize takes that as its cue to use the
// general size.
size_t AlarmPageSize(int32_t pageCommand) {
  // Room for 32 blocks, although build and merge use the first 16.
  if (pageCommand == 85) return sizeof(AlarmEventBlock) * 32;
  const bool alarm = pageCommand == 42 || pageCommand == 43 || pageCommand == 44 || pageCommand == 68 ||
                     pageCommand == 69 || (pageCommand >= 79 && pageCommand <= 84);
  if (alarm) return sizeof(AlarmPageRecord);
  // Three disk blocks of 2136 bytes each.
  if (pageCommand == 75) return 6408;
  if (pageCommand == 76) return 960;
  return 0;
}

size_t AlarmMergeSize(int32_t pageCommand) {
  // The abnormity records are built raw but merged from the alarm page record.
  if (pageCommand == 75 || pageCommand == 76) return sizeof(AlarmPageRecord);
  return AlarmPageSize(pageCommand);
}

// Each case looks for its record before it looks at the page, so an empty page still yields the
// fetch answer.
int32_t BuildAlarmPage(ConvertEnv& env, int32_t pageCommand, const Span& page, int32_t channel,
                       std::string_view part) {
  switch (pageCommand) {
    case 42: case 79: case 80: case 81: case 82: case 83: case 84: {
      // The mode was set by the build prologue of this same call. When it is on, page 42 takes its
      // data from configs 400..405 as well, chosen by part.
      if (env.cache.PerChannelMode()) return BuildChannelAlarm(env, page, channel, part);
      // Without per-channel mode pages 79..84 have nothing to build, and 0 reports them as done.
      if (pageCommand != 42) return 0;
      const Span rec = env.Record(7);
      if (!rec) return 7;
      if (page) BuildLegacyAlarm(env, page, rec);
      return 0;
    }
    case 43: {
      const bool perChannel = env.cache.PerChannelMode();
      const Span rec = env.Record(perChannel ? 410 : 25);
      if (!rec) return perChannel ? 410 : 25;
      // The per-channel form takes its linkages from the legacy record, which its save
      // writes: read it too, or the save would send linkages never read.
      if (perChannel && !env.Record(25)) return 25;
      if (page) BuildWireless(env, page, rec, perChannel);
      return 0;
    }
    case 44: {
      const Span rec = env.Record(30);
      if (!rec) return 30;
      if (page) BuildAudio(env, page, rec);
      return 0;
    }
    case 68: case 69: {
      const int32_t config = pageCommand == 68 ? 55 : 75;
      const Span rec = env.Record(config);
      if (!rec) return config;
      if (!page) return 0;
      // Both conflict records have the same small layout, an enable at 0 and a 16-channel linkage
      // at 4; just the target block differs.
      const size_t block = Block(kAbnormity, pageCommand == 68 ? kIpConflict : kMacConflict);
      page.Put<uint8_t>(block + kEnable, rec.Get<uint8_t>(0));
      Link16In(page, block, rec, 4);
      return 0;
    }
    case 75: case 76: {
      const int32_t config = pageCommand == 75 ? 62 : 63;
      const Span rec = env.Record(config);
      if (!rec) return config;
      // Passes the record through in the device's layout. The save for these pages starts from an
      // alarm page record instead, as AlarmMergeSize tells.
      page.CopyFrom(0, rec, 0, rec.size);
      return 0;
    }
    case 85: {
      const Span rec = env.Record(72);
      if (!rec) return 72;
      // The page buffer here is the static group alone, not a full alarm page record.
      if (page) BuildStatic(page, rec);
      return 0;
    }
    default:
      return 0;
  }
}

void MergeAlarmPage(ConvertEnv& env, int32_t config, const Span& save, int32_t pageCommand, const Span& page,
                    int32_t channel, const uint32_t* marks) {
  switch (pageCommand) {
    case 42:
      // For page 42 the channel argument carries the number of the part to save.
      if (config == 7) MergeLegacyAlarm(env, save, page, channel);
      return;
    case 79: case 80: case 81: case 82: case 83:
      // The layout follows the config command, not the page command, so the caller has to pair the
      // two correctly.
      if (const ChannelLayout* l = Layout(config)) MergeChannelAlarm(env, *l, save, page, marks);
      return;
    case 84:
      MergeStorageEvents(env, save, page);
      return;
    case 43:
      MergeWireless(env, save, page);
      return;
    case 44:
      MergeAudio(env, save, page);
      return;
    case 68: case 69: {
      save.CopyFrom(0, env.Record(config), 0, save.size);
      const size_t block = Block(kAbnormity, pageCommand == 68 ? kIpConflict : kMacConflict);
      // The build reads one byte, but the save writes the whole 32-bit word and so clears the
      // three bytes above it.
      save.Put<uint32_t>(0, page.Get<uint8_t>(block + kEnable));
      Link16Out(save, 4, page, block);
      return;
    }
    case 75: {
      save.CopyFrom(0, env.Record(62), 0, save.size);
      // The blocks start 2136 bytes apart, and each has its enable at 0, schedule at 4 and linkage
      // at 1180.
      for (const auto& [b, at] : kDiskBlocks62) {
        const size_t block = Block(kAbnormity, b);
        save.Put<uint8_t>(at, page.Get<uint8_t>(block + kEnable));
        ScheduleOut(save, at + 4, page, block);
        // Config 62 stores the page's own linkage form, so all 32 channels go through without
        // conversion.
        save.CopyFrom(at + 1180, page, block + kLink, sizeof(EventLinkage));
      }
      // The limit is the second byte of the low-space block that starts at 2136.
      save.Put<uint8_t>(2136 + 1, page.Get<uint8_t>(Block(kAbnormity, kLowDisk) + kLowerLimit));
      return;
    }
    case 76: {
      save.CopyFrom(0, env.Record(63), 0, save.size);
      const size_t block = Block(kAbnormity, kNetError);
      save.Put<uint8_t>(0, page.Get<uint8_t>(block + kEnable));
      // No schedule is written for the network error, so the linkage follows at +4.
      save.CopyFrom(4, page, block + kLink, sizeof(EventLinkage));
      return;
    }
    case 85:
      MergeStatic(env, save, page);
      return;
    default:
      return;
  }
}

}  // namespace tavix::paramdesk
