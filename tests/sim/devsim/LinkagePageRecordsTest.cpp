// The event linkage records a simulated device starts with, and the demonstration devices'
// rule files that show their pages.
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/EventLinkRecords.h"
#include "sim/devsim/DemoSet.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/LinkagePageRecords.h"

namespace tavix::devsim {
namespace {

namespace el = devproto::eventlink;

// Checks the sizes and starting values of the event linkage records a simulated device hands out,
// and the rule files that switch on their pages. Records come as plain bytes from the
// configuration store or from their builder; As copies them into a structure, and ExpectHandler
// and ExpectSunday check the parts that both kinds of record share. As copies sizeof R bytes
// without looking at the vector's length, so the vector must hold at least that many; the first
// test asserts the size before each call.
template <class R>
R As(const std::vector<uint8_t>& bytes) {
  R record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// The arrays have 16 slots. A slot is 0 if the device has that output or channel and
// kUnwrittenByte beyond it: with 2 outputs and 4 channels, alarmOut[2], record[4] and tour[4] are
// the first unwritten ones.
void ExpectHandler(const el::EventHandler& h, int outputs, int channels) {
  EXPECT_EQ(h.actionMask, 0x47Eu);
  EXPECT_EQ(h.actionFlags, 0u);
  EXPECT_EQ(h.eventLatch, 0);
  EXPECT_EQ(h.alarmOutLatch, 10);
  EXPECT_EQ(h.recordLatch, 10);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(h.alarmOut[i], i < outputs ? 0 : kUnwrittenByte) << i;
    EXPECT_EQ(h.record[i], i < channels ? 0 : kUnwrittenByte) << i;
    EXPECT_EQ(h.tour[i], i < channels ? 0 : kUnwrittenByte) << i;
  }
  for (uint8_t b : h.reserved) EXPECT_EQ(b, kUnwrittenByte);
}

// Day 0 has its first section on from 8 to 24 hours; the first section of day 1 is off.
void ExpectSunday(const el::WeekSchedule& week) {
  const el::TimeSection& s = week.sections[0][0];
  EXPECT_EQ(s.enable, 1);
  EXPECT_EQ(s.beginHour, 8);
  EXPECT_EQ(s.endHour, 24);
  EXPECT_EQ(week.sections[1][0].enable, 0);
}

TEST(LinkagePageRecords, EventLinkageOfEachChannelAndEightDecodersAreAnswered) {
  DeviceProfile profile;
  profile.channels = 4;
  profile.alarmOutputs = 2;
  ConfigStore store(profile);
  PutHostRecordDefaults(store, profile);
  for (uint16_t command : {el::kPanoramaSwitchCommand, el::kLostFocusCommand}) {
    SCOPED_TRACE(command);
    const auto bytes = store.Get(command, devproto::kDeviceWide);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 24644u);
    const auto record = As<el::EventLinkRecord>(*bytes);
    EXPECT_EQ(record.channelCount, 4);
    for (int c = 0; c < 4; ++c) {
      // The linkage itself is off, although its schedule and handler are already filled in.
      EXPECT_EQ(record.entries[c].enable, 0);
      EXPECT_EQ(record.entries[c].reserved[0], kUnwrittenByte);
      ExpectSunday(record.entries[c].schedule);
      ExpectHandler(record.entries[c].handler, 2, 4);
    }
    // Entry 4 is the first one the device has no channel for. Its bytes are left unwritten, and
    // four bytes of 0xA5 read as one integer give this value.
    EXPECT_EQ(record.entries[4].enable, static_cast<int32_t>(0xA5A5A5A5u));
  }
  const auto bytes = store.Get(el::kAlarmDecoderCommand, devproto::kDeviceWide);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 54528u);
  const auto record = As<el::AlarmDecoderRecord>(*bytes);
  for (int d = 0; d < 8; ++d) {
    const el::AlarmDecoderEntry& e = record.decoders[d];
    EXPECT_EQ(e.address, static_cast<uint32_t>(d + 1));
    EXPECT_EQ(e.outputCount, 3);
    EXPECT_EQ(e.reserved0[35], kUnwrittenByte);
    EXPECT_EQ(e.reserved1[0], kUnwrittenByte);
    EXPECT_EQ(e.reserved2[119], kUnwrittenByte);
    ExpectSunday(e.schedule);
    // The handlers of a decoder do not follow the profile, which has 2 outputs and 4 channels:
    // they show 3 outputs, equal to the decoder's own outputCount, and 8 channels.
    for (const el::EventHandler& h : e.inputs) ExpectHandler(h, 3, 8);
  }
  // A written record stays.
  std::vector<uint8_t> written(24644, 0);
  store.Put(el::kLostFocusCommand, devproto::kDeviceWide, written);
  // Putting the defaults a second time must not replace the record written above, here one of
  // zeros that differs from the default.
  PutHostRecordDefaults(store, profile);
  EXPECT_EQ(*store.Get(el::kLostFocusCommand, devproto::kDeviceWide), written);
}

TEST(LinkagePageRecords, ADeviceOfManyChannelsListsSixteen) {
  DeviceProfile profile;
  profile.channels = 32;
  profile.alarmOutputs = 20;
  // 32 channels and 20 outputs are both cut to 16, the size of the arrays. Entry 15 is then the
  // last channel listed, and none of its slots is left unwritten.
  const auto record = As<el::EventLinkRecord>(DefaultEventLinkRecord(profile));
  EXPECT_EQ(record.channelCount, 16);
  ExpectHandler(record.entries[15].handler, 16, 16);
}

TEST(LinkagePageRecords, TheDemonstrationDevicesSwitchOnTheLinkagePages) {
  for (const DemoDevice& device : DemoSet::DemonstrationDevices()) {
    const std::string& rules = device.profile.ruleFile;
    const size_t playFunc = rules.find("[PlayFunc]");
    ASSERT_NE(playFunc, std::string::npos);
    // The line breaks on both sides make the key match as a whole line, so a value such as 10
    // would not pass for 1. The search starts at the section's heading, so an equal key before it
    // does not count.
    for (const char* key : {"Insert_Panorama_Switch=1", "Insert_Lost_Focus=1", "Insert_AlmDecode=1"})
      EXPECT_NE(rules.find(std::string("\r\n") + key + "\r\n", playFunc), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace tavix::devsim
