// The card capture records a device starts with: their sizes and fields, 0xA5 in the bytes
// no page writes, the sniffer groups of the second form kept per channel field, the
// sniffer capability, two serial ports, and the demonstration set's sniffer switches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/CaptureRecords.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DemoSet.h"
#include "sim/devsim/HostRecordDefaults.h"

namespace tavix::devsim::test {
namespace {

namespace capture = devproto::capture;

// Copies a stored record into its struct. A missing record fails the expectation and gives a
// zeroed struct; a wrong size fails too, and the copy then takes the smaller of the two sizes, so
// neither side is overrun.
template <class R>
R Record(const ConfigStore& store, uint16_t command, int channel = devproto::kDeviceWide) {
  R record{};
  const auto bytes = store.Get(command, channel);
  EXPECT_TRUE(bytes.has_value()) << command << " " << channel;
  if (!bytes) return record;
  EXPECT_EQ(bytes->size(), sizeof record) << command;
  std::memcpy(&record, bytes->data(), std::min(bytes->size(), sizeof record));
  return record;
}

// True when each byte is 0xA5, which marks the bytes that no page writes. An empty range counts as
// true.
bool AllA5(const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0xA5) return false;
  }
  return true;
}

TEST(CapturePageRecordsTest, EveryDeviceStartsWithCardCaptureRecords) {
  DeviceProfile profile;
  profile.channels = 4;
  ConfigStore store(profile);
  PutHostRecordDefaults(store, profile);
  const auto protocols = Record<capture::CardProtocolRecord>(store, capture::kCardProtocolConfig);
  EXPECT_EQ(protocols.modeBits, 0x03);
  EXPECT_STREQ(protocols.protocols[0], "NONE");
  EXPECT_STREQ(protocols.protocols[1], "POS1");
  // The list holds two names, so the third entry is empty.
  EXPECT_EQ(protocols.protocols[2][0], '\0');
  EXPECT_TRUE(AllA5(protocols.reserved1060, sizeof protocols.reserved1060));
  const auto overlay = Record<capture::CardOverlayRecord>(store, capture::kCardOverlayConfig);
  EXPECT_EQ(overlay.mode, 2);
  EXPECT_STREQ(overlay.protocol, "POS1");
  EXPECT_TRUE(AllA5(overlay.reserved46, sizeof overlay.reserved46));
  const auto sniffer = Record<capture::SnifferRecord>(store, capture::kSnifferConfig);
  // Looks at group 3 and not only the first, so a record with just its first group filled in
  // fails.
  EXPECT_STREQ(sniffer.groups[3].sourceIp, "10.0.0.13");
  EXPECT_EQ(sniffer.groups[3].sourcePort, 6003);
  // Frame keys count from 1 while the array counts from 0, so index 5 holds FRM6.
  EXPECT_STREQ(sniffer.groups[0].frames[5].key, "FRM6");
  EXPECT_TRUE(AllA5(sniffer.reserved0, 4));
  EXPECT_TRUE(AllA5(sniffer.groups[1].reserved40, 28));
  for (int g = 0; g < capture::kSnifferGroups; ++g) {
    // In the second form each group is a record of its own, with the group number in the channel's
    // place. Its mask has just that bit set: group 2 gives 1 << 2 = 4.
    const auto group = Record<capture::SnifferExGroupRecord>(store, capture::kSnifferExConfig, g);
    EXPECT_EQ(group.channelMask, 1u << g);
    EXPECT_EQ(group.snifferMode, 0);
    EXPECT_TRUE(AllA5(group.reserved2144, sizeof group.reserved2144));
  }
  // The second form must not also exist as one device-wide record; it is found by group only.
  EXPECT_FALSE(store.Get(capture::kSnifferExConfig, devproto::kDeviceWide).has_value());
  EXPECT_EQ(store.Get(1, devproto::kDeviceWide).value().at(191), 2) << "two serial ports";
  const auto states = DefaultStates(profile);
  // Fatal, because the next line reads offset 36 of this state block.
  ASSERT_EQ(states.at(26).size(), 2048u);
  EXPECT_EQ(states.at(26)[36], 1) << "the sniffer";
}

// The first demonstration device switches on ATM/POS, the second Insert_Sniffer_Ex, and the last
// two neither, so each switch can be seen alone and absent.
TEST(CapturePageRecordsTest, TheDemonstrationSetSwitchesTheCardCapturePages) {
  const std::vector<DemoDevice> devices = DemoSet::DemonstrationDevices();
  ASSERT_EQ(devices.size(), 4u);
  // A plain search of the rule file's text. The expected switches are given with the line ends
  // around them, so only a whole line matches; the unwanted ones are given as the bare key, so
  // they're found with any value.
  const auto has = [](const DemoDevice& d, const char* line) { return d.profile.ruleFile.find(line) != std::string::npos; };
  EXPECT_TRUE(has(devices[0], "\r\nATM/POS=1\r\n"));
  EXPECT_FALSE(has(devices[0], "Insert_Sniffer_Ex"));
  EXPECT_TRUE(has(devices[1], "\r\nInsert_Sniffer_Ex=1\r\n"));
  EXPECT_FALSE(has(devices[1], "ATM/POS"));
  EXPECT_FALSE(has(devices[2], "ATM/POS"));
  EXPECT_FALSE(has(devices[2], "Insert_Sniffer_Ex"));
  EXPECT_FALSE(has(devices[3], "ATM/POS"));
  EXPECT_FALSE(has(devices[3], "Insert_Sniffer_Ex"));
}

}  // namespace
}  // namespace tavix::devsim::test
