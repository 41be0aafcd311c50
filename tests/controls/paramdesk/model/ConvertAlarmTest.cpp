// Alarm conversions on hand-written legacy and per-channel alarm records.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/paramdesk/model/AlarmRecords.h"
#include "controls/paramdesk/model/ConvertAlarm.h"
#include "tests/controls/paramdesk/model/ConvertFakeCache.h"

namespace tavix::paramdesk::test {
namespace convert_alarm_test {
namespace {

constexpr size_t kPage = sizeof(AlarmPageRecord);
constexpr size_t kBlock = sizeof(AlarmEventBlock);
// Each group in the page is a run of event blocks. A field of entry i lies at Block(group, i) plus
// an offset such as kLink or kEnable, which counts from the start of the block.
size_t Block(size_t group, int i) { return group + kBlock * i; }
constexpr size_t kLocal = offsetof(AlarmPageRecord, localAlarmIn);
constexpr size_t kNet = offsetof(AlarmPageRecord, netAlarmIn);
constexpr size_t kMotion = offsetof(AlarmPageRecord, motionDetect);
constexpr size_t kAbn = offsetof(AlarmPageRecord, abnormity);
constexpr size_t kAudio = offsetof(AlarmPageRecord, audioAlarm);
constexpr size_t kLink = offsetof(AlarmEventBlock, linkage);
constexpr size_t kEnable = offsetof(AlarmEventBlock, enable);

// A legacy alarm record whose enables are 0 and whose linkages say "alarm output 3 on".
Bytes LegacyAlarm() {
  Bytes rec = Pattern(142956, 0x27);
  for (int i = 0; i < 16; ++i) {
    // The two input tables follow each other, local inputs at 0 and network inputs at 16 * 1520 =
    // 24320.
    for (size_t entries : {size_t{0}, size_t{24320}}) {
      Put8(rec, entries + 1520 * i + 5, 0);
      // A 16-channel linkage has its action mask in the first four bytes and one byte per alarm
      // output from byte 8, so output 3 is byte 11.
      Bytes link(240);
      Put32(link, 0, 0x7F);
      Put8(link, 8 + 3, 1);
      std::memcpy(rec.data() + entries + 1520 * i + 1184, link.data(), 240);
    }
    Put8(rec, 48644 + 2548 * i + 3, 0);  // motion sensitivity is a 16-bit word
  }
  return rec;
}

// BuildPage returns 0 when the page is complete, otherwise the config command of the record it
// needs first. The fill value lets a test see which bytes the build left alone.
Bytes Build(FakeCache& cache, int32_t page, int32_t channel = 0, const char* part = nullptr, uint8_t fill = 0) {
  Bytes out(kPage, fill);
  EXPECT_EQ(BuildPage(cache, page, out.data(), channel, part), 0);
  return out;
}

TEST(ConvertAlarmTest, LegacyInputsByProtocolLevelAndDeviceType) {
  const struct {
    uint8_t type;
    int32_t level;
    uint8_t enabled;
    // The stored enable is 0 throughout. Protocol level 4 shows the input as enabled all the same,
    // while level 5 shows the stored value. Device type 16 loses bit 0 of the mask, 0x7F becoming
    // 0x7E, at either level.
    uint32_t mask;
  } rows[] = {{5, 4, 1, 0x7F}, {5, 5, 0, 0x7F}, {16, 5, 0, 0x7E}, {16, 4, 1, 0x7E}};
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {row.type, 8, 1, row.level});
    cache.records[7] = LegacyAlarm();
    const Bytes page = Build(cache, 42, 0, nullptr, 0x01);
    for (size_t group : {kLocal, kNet}) {
      // Entry 15 is the last in the legacy tables, so a loop that stops early is caught. The page
      // was filled with 1, so the zeros expected below must have been written by the build.
      const size_t block = Block(group, 15);
      EXPECT_EQ(page[block + kEnable], row.enabled) << int(row.type) << "/" << row.level;
      EXPECT_EQ(Get32(page, block + kLink), row.mask);
      EXPECT_EQ(page[block + kLink + 8 + 3], 1) << "alarm output 3";
      EXPECT_EQ(page[block + kLink + 8 + 2], 0);
      EXPECT_EQ(page[block + kLink + 8 + 16], 0x01) << "entries 16..31 untouched";
    }
    EXPECT_EQ(Get32(page, offsetof(AlarmPageRecord, abnormityValid)), 1u);
  }
}

TEST(ConvertAlarmTest, LegacyRoundTripsSendTheRecordAsRead) {
  const struct {
    const char* name;
    int32_t part;
    bool nve;
  } rows[] = {{"inputs", 0, false}, {"video detection", 1, false}, {"abnormities", 2, false}};
  for (const auto& row : rows) {
    FakeCache cache;
    cache.nve = row.nve;
    AddBase(cache, {5, 16, 1, 5});
    Put8(cache.records[1], 186, 16);
    cache.records[7] = LegacyAlarm();
    const Bytes read = cache.records[7];
    const Bytes page = Build(cache, 42);
    // The save buffer starts zeroed, so bytes that the page does not show can match only if the
    // merge takes them from the cached record.
    Bytes save(142956);
    MergePage(cache, 7, save.data(), save.size(), 42, page.data(), row.part, nullptr);
    EXPECT_EQ(Diff(save, read), std::vector<size_t>{}) << row.name;
  }
}

TEST(ConvertAlarmTest, LegacySavesWriteTheirPartOnly) {
  FakeCache cache;
  AddBase(cache, {5, 8, 1, 5});
  cache.records[7] = LegacyAlarm();
  const Bytes read = cache.records[7];
  Bytes page = Build(cache, 42);
  // Edits for several parts are made at once, so each merge below has to pick out its own. Each
  // also starts again from the cached record, which is why the input edits are gone from the later
  // diffs.
  page[Block(kLocal, 2) + kEnable] = 1;
  page[Block(kNet, 2) + 100] ^= 0xFF;     // network input 2's schedule
  page[Block(kAbn, 0) + kEnable] = 0x42;  // no disk
  page[Block(kMotion, 1) + kEnable] = 0x43;
  Bytes save(142956);
  MergePage(cache, 7, save.data(), save.size(), 42, page.data(), 0, nullptr);
  EXPECT_EQ(Diff(save, read), (std::vector<size_t>{1520 * 2 + 5, 24320 + 1520 * 2 + 8 + 100})) << "inputs";
  Bytes level4 = page;
  // The page carries the protocol level at offset 4. The cache still says 5, so it is the page's
  // value that makes the merge write 1 into each enable.
  Put32(level4, 4, 4);
  MergePage(cache, 7, save.data(), save.size(), 42, level4.data(), 0, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(save[1520 * i + 5], 1) << "protocol 4 saves every input enabled";
  MergePage(cache, 7, save.data(), save.size(), 42, page.data(), 1, nullptr);
  EXPECT_EQ(Diff(save, read), (std::vector<size_t>{48644 + 2548})) << "video detection";
  MergePage(cache, 7, save.data(), save.size(), 42, page.data(), 2, nullptr);
  EXPECT_EQ(Diff(save, read), (std::vector<size_t>{137988})) << "abnormities";
  cache.nve = true;
  MergePage(cache, 7, save.data(), save.size(), 42, page.data(), 2, nullptr);
  // The range is the entry's four leading bytes and its 240-byte linkage, so the abnormity byte at
  // 137988 must now stay as read.
  for (size_t at : Diff(save, read)) EXPECT_TRUE(at >= 142612 && at < 142612 + 4 + 240) << "NVE: only the network entry";
  EXPECT_EQ(save[142612], 0x42) << "from block 0";
}

// Records with fields wider than the page keeps them: written so that they round-trip.
TEST(ConvertAlarmTest, OtherRecordsRoundTripAndKeepTheirUnshownEntries) {
  const struct {
    const char* name;
    int32_t page, config;
    size_t size;
    std::function<void(Bytes&)> fix;
  } rows[] = {
      {"wireless", 43, 25, 34184, [](Bytes& r) { Put8(r, 4, 20); }},
      {"audio", 44, 30, 26760,
       [](Bytes& r) {
         Put8(r, 4, 16);
         for (int i = 0; i < 16; ++i) {
           // The low volume must be below the high one, because a save puts the two in order; raw
           // pattern values could come back swapped.
           Put32(r, 8 + 1656 * i + 4, 10);
           Put32(r, 8 + 1656 * i + 8, 90);
         }
       }},
      {"static detection", 85, 72, 103424,
       [](Bytes& r) {
         for (int i = 0; i < 16; ++i) Put8(r, 3232 * i + 3, 0);
       }},
      {"IP conflict", 68, 55, 1544, [](Bytes& r) { r[1] = r[2] = r[3] = 0; }},
      {"MAC conflict", 69, 75, 1544, [](Bytes& r) { r[1] = r[2] = r[3] = 0; }},
  };
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {5, 8, 1, 5});
    Bytes rec = Pattern(row.size, 0x35);
    row.fix(rec);
    cache.records[row.config] = rec;
    const Bytes page = Build(cache, row.page);
    Bytes save(row.size);
    MergePage(cache, row.config, save.data(), save.size(), row.page, page.data(), 0, nullptr);
    EXPECT_EQ(Diff(save, rec), std::vector<size_t>{}) << row.name;
  }
}

TEST(ConvertAlarmTest, AudioVolumesGoOutInOrder) {
  FakeCache cache;
  AddBase(cache, {});
  Bytes audio(26760);
  // Byte 4 is the number of audio inputs; with 2, the edited entry 1 is within the count.
  Put8(audio, 4, 2);
  cache.records[30] = audio;
  Bytes page = Build(cache, 44);
  Put32(page, Block(kAudio, 1) + offsetof(AlarmEventBlock, volumeLow), 80);
  Put32(page, Block(kAudio, 1) + offsetof(AlarmEventBlock, volumeHigh), 20);
  Bytes save(26760);
  MergePage(cache, 30, save.data(), save.size(), 44, page.data(), 0, nullptr);
  EXPECT_EQ(Get32(save, 8 + 1656 + 4), 20u);
  EXPECT_EQ(Get32(save, 8 + 1656 + 8), 80u);
}

TEST(ConvertAlarmTest, HandlerAndLinkageCarryEveryActionBit) {
  Bytes handler = Pattern(kAlarmHandlerSize, 0x51);
  // The first list holds the offsets of the bytes saying that an action is supported, the second
  // those of the 32-bit words saying that it is switched on. Both are cleared first, so just the
  // actions set below can appear in the linkage.
  const uint16_t supported[] = {1, 4, 8, 10, 11, 15, 16, 17, 18, 19};
  const uint16_t on[] = {48, 64, 596, 608, 620, 632, 636, 640, 644, 648};
  for (uint16_t at : supported) handler[at] = 0;
  for (uint16_t at : on) Put32(handler, at, 0);
  handler[19] = 1;         // bit 9: no control, still carried
  Put32(handler, 648, 1);
  handler[4] = 1;          // alarm output supported
  Put32(handler, 56, 0x5);  // outputs 0 and 2
  EventLinkage linkage;
  std::memset(&linkage, 0xEE, sizeof linkage);
  LinkageFromNew(linkage, handler.data());
  // Supported and switched on are kept apart: the alarm output is supported but off, so it is in
  // the mask and missing from the flags. Bit 9 is in both.
  EXPECT_EQ(linkage.actionMask, kActionBit9 | kActionAlarmOut);
  EXPECT_EQ(linkage.actionFlags, kActionBit9);
  EXPECT_EQ(linkage.alarmOut[0], 1);
  EXPECT_EQ(linkage.alarmOut[1], 0);
  EXPECT_EQ(linkage.alarmOut[2], 1);
  EXPECT_EQ(linkage.wirelessOut[0], 0xEE) << "not part of the handler";
  Bytes back = handler;
  // Spoils the support bytes, so the comparison holds only if LinkageToNew writes each of them
  // again, zeros included.
  for (uint16_t at : supported) back[at] = 0x99;
  LinkageToNew(back.data(), linkage);
  EXPECT_EQ(back, handler);

  // The 16-channel form: entries 16..31 stay, and only 0..15 go out.
  Bytes form(kLinkage16Size);
  Put8(form, 8 + 3, 1);
  // Filling with 1 separates the two cases: output 4 must turn to 0 because the form covers it,
  // while output 16 keeps its 1.
  std::memset(&linkage, 0x01, sizeof linkage);
  LinkageFrom16(linkage, form.data());
  EXPECT_EQ(linkage.alarmOut[3], 1);
  EXPECT_EQ(linkage.alarmOut[4], 0);
  EXPECT_EQ(linkage.alarmOut[16], 1);
  // The eight spare bytes guard the end of the form; byte 240 must still hold the filler after the
  // write.
  Bytes out(kLinkage16Size + 8, 0x77);
  LinkageTo16(out.data(), linkage);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 237), Bytes(form.begin(), form.begin() + 237));
  EXPECT_EQ(out[240], 0x77);
}

TEST(ConvertAlarmTest, PerChannelBuildNeedsItsRecordsInOrderAndFillsOneChannel) {
  FakeCache cache;
  AddBase(cache, {5, 24, 1, 5, true});
  Bytes motion(93312), loss(60160), blind(60288);
  Put32(motion, 2916 * 3 + 4, 1);
  Put32(motion, 2916 * 3 + 8, 4);
  Put32(motion, 2916 * 3 + 12, 18);
  // The handler starts at byte 1044 of the channel's slice and has the layout used above, with the
  // alarm output support flag at 4 and the output mask at 56. Mask 0x5 becomes outputs 0 and 2.
  Put32(motion, 2916 * 3 + 1044 + 56, 0x5);
  motion[2916 * 3 + 1044 + 4] = 1;
  Put32(blind, 1884 * 3 + 8, 6);
  cache.records[402] = motion;
  cache.records[403] = loss;
  cache.records[404] = blind;
  Bytes page(kPage, 0x0C);
  // The three records are already cached, yet the build still asks for 402, then 403, then 404.
  // What counts is the loaded mark of channel 3, so a caller fetches the returned command and
  // builds again until it gets 0.
  EXPECT_EQ(BuildPage(cache, 42, page.data(), 3, "FACE_MOTION"), 402);
  cache.Load(402, 3);
  EXPECT_EQ(BuildPage(cache, 42, page.data(), 3, "FACE_MOTION"), 403);
  cache.Load(403, 3);
  EXPECT_EQ(BuildPage(cache, 42, page.data(), 3, "FACE_MOTION"), 404);
  cache.Load(404, 3);
  ASSERT_EQ(BuildPage(cache, 42, page.data(), 3, "FACE_MOTION"), 0);
  const size_t block = Block(kMotion, 3);
  EXPECT_EQ(page[block + kEnable], 1);
  EXPECT_EQ(page[block + offsetof(AlarmEventBlock, sensorType)], 4);
  EXPECT_EQ(Get16(page, block + offsetof(AlarmEventBlock, regionRows)), 18);
  EXPECT_EQ(page[block + kLink + 8 + 0], 1);
  EXPECT_EQ(page[block + kLink + 8 + 2], 1);
  EXPECT_EQ(page[Block(offsetof(AlarmPageRecord, blindDetect), 3) + offsetof(AlarmEventBlock, sensorType)], 6);
  EXPECT_EQ(page[Block(kMotion, 2) + kEnable], 0x0C) << "other channels keep what the page held";

  Bytes header(kPage, 0x0C);
  EXPECT_EQ(BuildPage(cache, 42, header.data(), 3, "OTHER"), 0) << "an unknown part needs no record";
  EXPECT_EQ(header[Block(kMotion, 3) + kEnable], 0x0C);
  // The page header is filled even when no part matches: byte 10 takes the 24 channels of the
  // system record.
  EXPECT_EQ(header[10], 24);
}

TEST(ConvertAlarmTest, PerChannelWirelessReadsTheLegacyLinkagesItsSaveWrites) {
  FakeCache cache;
  AddBase(cache, {5, 24, 1, 5, true});
  Bytes channels(26240);
  Put8(channels, 820 * 1 + 4, 1);
  cache.records[410] = channels;
  Bytes page(kPage, 0);
  // The build takes the number of wireless inputs from the page, so it has to be set before the
  // call. Record 410 is accepted here without loaded marks, and the record still asked for is 25.
  Put32(page, offsetof(AlarmPageRecord, wirelessInCount), 2);
  EXPECT_EQ(BuildPage(cache, 43, page.data(), 0, nullptr), 25) << "the linkages' record is asked for";
  Bytes legacy(34184);
  Bytes link(240);
  Put32(link, 0, 0x7F);
  Put8(link, 8 + 5, 1);
  // Entry 1 of the legacy record starts at 5128 + 1800, with its linkage 1460 bytes further on.
  std::memcpy(legacy.data() + 5128 + 1800 * 1 + 1460, link.data(), link.size());
  cache.records[25] = legacy;
  ASSERT_EQ(BuildPage(cache, 43, page.data(), 0, nullptr), 0);
  const size_t block = Block(offsetof(AlarmPageRecord, wirelessAlarmIn), 1);
  EXPECT_EQ(page[block + kEnable], 1);
  EXPECT_EQ(page[block + kLink + 8 + 5], 1) << "alarm output 5 from the legacy linkage";
  EXPECT_EQ(page[Block(offsetof(AlarmPageRecord, wirelessAlarmIn), 0) + kLink + 8 + 5], 0);
}

TEST(ConvertAlarmTest, PerChannelSaveWritesMarkedSlicesAndZeroesTheOthers) {
  FakeCache cache;
  AddBase(cache, {5, 24, 1, 5, true});
  const Bytes cached = Pattern(61440, 0x44);
  cache.records[400] = cached;
  // Marks each channel as loaded beforehand, so that the check at the end can see marks being
  // taken away.
  for (int c = 0; c < 32; ++c) cache.Load(400, c);
  Bytes page(kPage);
  Put32(page, 4, 5);
  page[9] = 20;  // alarm inputs
  page[Block(kLocal, 1) + kEnable] = 1;
  uint32_t marks[32] = {};
  // With 20 alarm inputs, channel 1 has a block to save, while 21 is past the inputs and tests a
  // mark without one. A slice is 61440 / 32 = 1920 bytes.
  marks[1] = marks[21] = 1;
  Bytes save(61440);
  MergePage(cache, 400, save.data(), save.size(), 79, page.data(), 0, marks);
  for (int c = 0; c < 32; ++c) {
    const Bytes slice(save.begin() + 1920 * c, save.begin() + 1920 * (c + 1));
    const Bytes before(cached.begin() + 1920 * c, cached.begin() + 1920 * (c + 1));
    if (c == 1) {
      EXPECT_EQ(Get32(slice, 4), 1u);
      EXPECT_EQ(Bytes(slice.begin() + 744 + 1176, slice.end()), Bytes(before.begin() + 744 + 1176, before.end()));
    } else if (c == 21) {
      EXPECT_EQ(slice, before) << "marked beyond the inputs: as cached";
    } else {
      // An unmarked slice goes out as zeros, but the cached copy must keep its bytes, or the next
      // page built from it would show empty channels.
      EXPECT_EQ(slice, Bytes(1920)) << "unmarked channel " << c;
      EXPECT_EQ(Bytes(cache.records[400].begin() + 1920 * c, cache.records[400].begin() + 1920 * (c + 1)), before)
          << "the cache keeps unmarked channels";
    }
  }
  EXPECT_EQ(Get32(cache.records[400], 1920 + 4), 1u) << "the cache takes the saved slice";
  EXPECT_TRUE(cache.ChannelLoaded(400, 21));
  // The merge replaces the whole row of marks by the ones passed in, so channel 2, loaded before,
  // no longer counts as loaded.
  EXPECT_FALSE(cache.ChannelLoaded(400, 2));
}

}  // namespace
}  // namespace convert_alarm_test
}  // namespace tavix::paramdesk::test
