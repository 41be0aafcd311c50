// The alarm record a device answers until it is written, read over the SDK as the configuration pages read
// it, and a refused write of it (the fault the pages' failure tests use).
#include <gtest/gtest.h>

#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigLayouts.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/AlarmPageRecords.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::devsim::test {
namespace {

namespace l = devproto::layout::alarm;
using devproto::ReadU32;

// Runs the whole road: a device server on loopback, a login, a read through the SDK, then writes
// refused and allowed. The profile's 4 channels and 3 inputs set the borders that the checks below
// look at from both sides.
TEST(AlarmPageRecordsTest, InputsAndChannelsOfTheProfileAreWatchedAndOneLinkageCarriesBitNine) {
  DeviceProfile profile;
  profile.channels = 4;
  profile.alarmInputs = 3;
  profile.password = "secret";
  DeviceServer server(DeviceServer::Settings{}, profile);
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  const int32_t login = NetSdk_Login("127.0.0.1", server.port(), "admin", "secret", nullptr, nullptr);
  ASSERT_GT(login, 0);
  // Filled with 0xEE, so bytes that the read doesn't deliver can't pass for zeros.
  std::vector<uint8_t> r(l::kSize, 0xEE);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetChannelConfig(login, l::kConfig, -1, r.data(), static_cast<uint32_t>(r.size()), &length, 3000), 1);
  ASSERT_EQ(length, l::kSize);
  struct Row {
    size_t entry;
    uint8_t enable;
    uint32_t flags;
  };
  // Offset of entry i in a list that starts at base; the plain and the network inputs share one
  // entry size.
  const auto input = [](size_t base, int i) { return base + l::kInputEntry * static_cast<size_t>(i); };
  // Input entries count from 0, so with three inputs entry 2 is the last one watched and entry 3
  // the first one off. Entry 1 of the plain inputs alone has bit 9; the same entry of the network
  // inputs doesn't.
  const Row rows[] = {
      {input(l::kInputs, 0), 1, l::kActionRecord | l::kActionAlarmOut},
      {input(l::kInputs, 1), 1, l::kActionRecord | l::kActionAlarmOut | l::kActionBit9},
      {input(l::kNetInputs, 1), 1, l::kActionRecord | l::kActionAlarmOut},
      {input(l::kInputs, 2), 1, l::kActionRecord | l::kActionAlarmOut},
      {input(l::kInputs, 3), 0, 0},  // past the profile's inputs
  };
  for (const Row& row : rows) {
    EXPECT_EQ(r[row.entry + l::kInputEnable], row.enable) << row.entry;
    EXPECT_EQ(ReadU32(&r[row.entry + l::kInputLinkage + l::kLinkFlags]), row.flags) << row.entry;
    // A watched entry's mask covers all actions, while one past the inputs has an empty mask.
    EXPECT_EQ(ReadU32(&r[row.entry + l::kInputLinkage + l::kLinkMask]), row.enable ? l::kAllActions : 0u);
  }
  // Index 3 is the fourth and last channel of the profile; entry 4, checked below, is the first
  // past it.
  const size_t motion3 = l::kMotion + l::kMotionEntry * 3;
  EXPECT_EQ(r[motion3 + l::kMotionEnable], 1);
  EXPECT_EQ(r[motion3 + l::kMotionLinkage + l::kLinkRecord + 3], 1) << "a channel records itself";
  EXPECT_EQ(ReadU32(&r[motion3 + l::kMotionLinkage + l::kLinkAlarmLatch]), 10u);
  EXPECT_EQ(r[l::kMotion + l::kMotionEntry * 4 + l::kMotionEnable], 0) << "past the profile's channels";
  // Beyond the single fields, the bytes read over the network must equal the record made directly
  // from the same profile.
  EXPECT_EQ(r, DefaultAlarmRecord(profile));

  // Refused writes leave the record; allowed again, a write is kept.
  r[input(l::kInputs, 0) + l::kInputEnable] = 0;
  server.config().RefuseWrites(l::kConfig, true);
  EXPECT_EQ(NetSdk_SetChannelConfig(login, l::kConfig, -1, r.data(), static_cast<uint32_t>(r.size()), 3000), 0);
  // Nothing is stored even after the successful read above, so an empty result proves that the
  // refused write left no trace.
  EXPECT_FALSE(server.config().Get(l::kConfig, devproto::kDeviceWide)) << "the default is made when read";
  server.config().RefuseWrites(l::kConfig, false);
  EXPECT_EQ(NetSdk_SetChannelConfig(login, l::kConfig, -1, r.data(), static_cast<uint32_t>(r.size()), 3000), 1);
  // The store now holds the changed record, input 0 switched off, byte for byte.
  EXPECT_EQ(server.config().Get(l::kConfig, devproto::kDeviceWide), r);
  NetSdk_Cleanup();
  server.Stop();
}

}  // namespace
}  // namespace tavix::devsim::test
