// The linkage rows without widgets: latch ranges, rows the mask switches off, the copy of
// one channel or decoder onto others, the PTZ rows and the period times.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "controls/extrapages/model/LinkageRows.h"

namespace tavix::extrapages::linkrows {
namespace {

// Both latches start at 10, the lowest value their range allows, so Show does not change them in
// tests about other members.
el::EventHandler Handler(uint32_t mask) {
  el::EventHandler h;
  std::memset(&h, 0, sizeof h);
  h.actionMask = mask;
  h.alarmOutLatch = 10;
  h.recordLatch = 10;
  return h;
}

// Event latches are held to 0..15, alarm and record latches to 10..300. Show writes the corrected
// value back into the handler as well, so the rows and the record cannot disagree.
TEST(LinkageRows, LatchesAreBroughtIntoTheirRangesInTheRecordToo) {
  struct Case {
    int32_t event, alarm, record;
    int32_t wantEvent, wantAlarm, wantRecord;
  };
  const Case cases[] = {{20, 5, 400, 15, 10, 300}, {-3, 0, -1, 0, 10, 10}, {7, 120, 30, 7, 120, 30},
                        {15, 300, 10, 15, 300, 10}};
  for (const Case& c : cases) {
    el::EventHandler h = Handler(0x47E);
    h.eventLatch = c.event;
    h.alarmOutLatch = c.alarm;
    h.recordLatch = c.record;
    const Rows rows = Show(h, {2, 4});
    EXPECT_EQ(rows.eventLatch, c.wantEvent);
    EXPECT_EQ(rows.alarmLatch, c.wantAlarm);
    EXPECT_EQ(rows.recordLatch, c.wantRecord);
    EXPECT_EQ(h.eventLatch, c.wantEvent);
    EXPECT_EQ(h.alarmOutLatch, c.wantAlarm);
    EXPECT_EQ(h.recordLatch, c.wantRecord);
  }
}

// The counts are two alarm outputs and four channels. Show reports outputs as off when the mask
// lacks their bit, and Store then writes those zeros, but only up to the count: output 5 keeps its
// 1.
TEST(LinkageRows, AMaskWithoutTheOutputBitClearsTheOutputsAndASaveStoresZero) {
  el::EventHandler h = Handler(0x47E & ~el::kActionAlarmOut);
  h.alarmOut[0] = h.alarmOut[1] = 1;
  h.alarmOut[5] = 1;  // past the count: stays
  h.record[1] = 1;
  const Rows rows = Show(h, {2, 4});
  EXPECT_FALSE(rows.alarmOut[0]);
  EXPECT_FALSE(rows.alarmOut[1]);
  EXPECT_TRUE(rows.record[1]);
  Store(h, rows, {2, 4});
  EXPECT_EQ(h.alarmOut[0], 0);
  EXPECT_EQ(h.alarmOut[1], 0);
  EXPECT_EQ(h.alarmOut[5], 1);
  EXPECT_EQ(h.record[1], 1);
}

TEST(LinkageRows, StoreRebuildsTheFlagsAndLeavesMaskLinksAndReservedBytes) {
  el::EventHandler h = Handler(0x47E);
  // Store replaces the flags with those of the rows and does not merge them, so these two bits are
  // gone afterwards.
  h.actionFlags = 0x80000001u;  // bits no box shows
  h.ptz[3] = {3, 9};
  std::memset(h.reserved, 0xA5, sizeof h.reserved);
  Rows rows = Show(h, {2, 4});
  rows.flags = el::kActionRecord | el::kActionPtz;
  rows.record[2] = true;
  Store(h, rows, {2, 4});
  EXPECT_EQ(h.actionFlags, el::kActionRecord | el::kActionPtz);
  EXPECT_EQ(h.actionMask, 0x47Eu);
  EXPECT_EQ(h.ptz[3].type, 3);
  EXPECT_EQ(h.ptz[3].number, 9);
  EXPECT_EQ(h.record[2], 1);
  for (uint8_t b : h.reserved) EXPECT_EQ(b, 0xA5);
}

// Counts are cut to 0..16, or to the limit given. Show and Store must both do this, since each of
// them walks the rows on its own.
TEST(LinkageRows, CountsWrittenByTheDeviceAreBoundedByTheRecord) {
  EXPECT_EQ(BoundCount(-5), 0);
  EXPECT_EQ(BoundCount(4), 4);
  EXPECT_EQ(BoundCount(40), 16);
  EXPECT_EQ(BoundCount(0x7FFFFFFF, 8), 8);
  el::EventHandler h = Handler(0x47E);
  const Rows rows = Show(h, {1000, -2});  // neither reads nor writes past the rows
  Store(h, rows, {1000, -2});
  EXPECT_EQ(h.alarmOutLatch, 10);
}

// A copy carries over the operator's settings only. The mask and the reserved bytes differ on each
// entry beforehand, so a copy of the whole structure would be noticed.
TEST(LinkageRows, CopyKeepsWhatTheDeviceWroteOnTheTargets) {
  el::EventLinkRecord record;
  std::memset(&record, 0, sizeof record);
  for (int k = 0; k < 4; ++k) {
    record.entries[k].handler.actionMask = 0x100u + static_cast<uint32_t>(k);
    std::memset(record.entries[k].reserved, 0x10 + k, sizeof record.entries[k].reserved);
    std::memset(record.entries[k].handler.reserved, 0x20 + k, sizeof record.entries[k].handler.reserved);
  }
  el::EventLinkEntry& source = record.entries[0];
  source.enable = 1;
  source.schedule.sections[3][1] = {1, 8, 0, 0, 24, 0, 0};
  source.handler.actionFlags = el::kActionTour;
  source.handler.tour[1] = 1;
  source.handler.ptz[2] = {1, 7};
  source.handler.recordLatch = 77;
  const el::EventLinkEntry untouched = record.entries[1];
  // The source's own bit is set too, but it is skipped and not counted, hence 2. Channel 1 is not
  // asked for and must stay identical to the byte.
  EXPECT_EQ(CopyEntries(record, 0, ChannelBit(2) | ChannelBit(3) | ChannelBit(0)), 2);
  for (int k : {2, 3}) {
    const el::EventLinkEntry& e = record.entries[k];
    EXPECT_EQ(e.enable, 1);
    EXPECT_EQ(std::memcmp(&e.schedule, &source.schedule, sizeof e.schedule), 0);
    EXPECT_EQ(e.handler.actionFlags, el::kActionTour);
    EXPECT_EQ(e.handler.tour[1], 1);
    EXPECT_EQ(e.handler.ptz[2].number, 7);
    EXPECT_EQ(e.handler.recordLatch, 77);
    EXPECT_EQ(e.handler.actionMask, 0x100u + static_cast<uint32_t>(k));
    EXPECT_EQ(e.reserved[0], 0x10 + k);
    EXPECT_EQ(e.handler.reserved[127], 0x20 + k);
  }
  EXPECT_EQ(std::memcmp(&record.entries[1], &untouched, sizeof untouched), 0);
  // Index 16 lies past the entries, so nothing is copied even with all target bits set.
  EXPECT_EQ(CopyEntries(record, 16, ~0u), 0);
}

TEST(LinkageRows, DecoderCopyKeepsOutputCountsMasksAndReservedBytes) {
  auto record = std::make_unique<el::AlarmDecoderRecord>();
  std::memset(record.get(), 0, sizeof *record);
  for (int d = 0; d < el::kDecoders; ++d) {
    el::AlarmDecoderEntry& e = record->decoders[d];
    // Each decoder gets its own output count, mask and reserved bytes. Decoder 4, for example,
    // must still have count 7 after taking the address and inputs of decoder 1.
    e.outputCount = 3 + d;
    std::memset(e.reserved0, d, sizeof e.reserved0);
    std::memset(e.reserved1, d, sizeof e.reserved1);
    std::memset(e.reserved2, d, sizeof e.reserved2);
    for (auto& input : e.inputs) input.actionMask = 0x40u + static_cast<uint32_t>(d);
  }
  el::AlarmDecoderEntry& source = record->decoders[1];
  source.address = 42;
  source.enable = 1;
  source.outputSlots[4] = 200;
  source.inputs[6].alarmOut[2] = 1;
  EXPECT_EQ(CopyDecoders(*record, 1, ChannelBit(4) | ChannelBit(5)), 2);
  for (int d : {4, 5}) {
    const el::AlarmDecoderEntry& e = record->decoders[d];
    EXPECT_EQ(e.address, 42u);
    EXPECT_EQ(e.enable, 1);
    EXPECT_EQ(e.outputSlots[4], 200);
    EXPECT_EQ(e.inputs[6].alarmOut[2], 1);
    EXPECT_EQ(e.outputCount, 3 + d);
    EXPECT_EQ(e.inputs[6].actionMask, 0x40u + static_cast<uint32_t>(d));
    EXPECT_EQ(e.reserved0[0], d);
    EXPECT_EQ(e.reserved1[2719], d);
    EXPECT_EQ(e.reserved2[119], d);
  }
  EXPECT_EQ(record->decoders[3].address, 0u);
}

// The end of the day has two forms: a stored 24:00:00 is shown as 86399, which is 23:59:59, and
// 86399 is stored as 24:00 again.
TEST(LinkageRows, PeriodTimes) {
  EXPECT_EQ(ShownSeconds(24, 0, 0), 86399);
  EXPECT_EQ(ShownSeconds(8, 30, 15), 8 * 3600 + 30 * 60 + 15);
  el::TimeSection s{};
  ASSERT_TRUE(StoreSection(s, 8 * 3600, 86399, true));
  EXPECT_EQ(s.endHour, 24);
  EXPECT_EQ(s.endMinute, 0);
  EXPECT_EQ(s.enable, 1);
  // A period must end after it begins. This holds for a disabled one as well, so 0 to 0 is refused
  // too.
  EXPECT_FALSE(StoreSection(s, 10 * 3600, 9 * 3600, true));
  EXPECT_FALSE(StoreSection(s, 0, 0, false));
  // The refused calls left the section alone; it still begins at 8 from the first store.
  EXPECT_EQ(s.beginHour, 8);
}

}  // namespace
}  // namespace tavix::extrapages::linkrows
