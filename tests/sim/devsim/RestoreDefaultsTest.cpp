// Restoring sections of a simulated device's configuration: the mask's sections, and only
// they, get the records a fresh device starts with; records a fresh device does not hold
// go, so their zero defaults answer again.
#include <gtest/gtest.h>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/RestoreDefaults.h"

namespace tavix::devsim {
namespace {

constexpr int kWide = devproto::kDeviceWide;

uint16_t Named(const char* name) {
  return static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf(name));
}

std::vector<uint8_t> Changed(std::vector<uint8_t> record) {
  record.at(0) ^= 0x5A;
  return record;
}

TEST(RestoreDefaults, TheMasksSectionsAndOnlyThemGetAFreshDevicesRecords) {
  DeviceProfile profile;
  profile.channels = 4;
  ConfigStore fresh(profile);
  PutHostRecordDefaults(fresh, profile);
  const auto freshOf = [&](uint16_t command, int channel) { return fresh.Get(command, channel).value(); };
  struct Row {
    const char* what;
    uint32_t mask;
    bool encode, network, motion;
  };
  const Row rows[] = {
      {"encode", 0x02, true, false, false},
      {"general and network", 0x11, false, true, false},
      {"detection", 0x40, false, false, true},
      {"everything", kRestoreAll, true, true, true},
      {"bit 31 with others", kRestoreAll | 0x02, true, true, true},
      {"nothing", 0, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ConfigStore store(profile);
    PutHostRecordDefaults(store, profile);
    store.Put(3, kWide, Changed(freshOf(3, kWide)));  // legacy encode
    store.Put(2, kWide, Changed(freshOf(2, kWide)));  // network
    store.Put(Named("MotionDetect"), 2, {'{', '}'});  // written by a client, no default
    RestoreSections(store, fresh, row.mask);
    EXPECT_EQ(store.Get(3, kWide) == freshOf(3, kWide), row.encode);
    EXPECT_EQ(store.Get(2, kWide) == freshOf(2, kWide), row.network);
    EXPECT_EQ(!store.Get(Named("MotionDetect"), 2).has_value(), row.motion);
  }
}

TEST(RestoreDefaults, EverySectionButTheChannelNamesKeepsRecords) {
  for (int section = 0; section < kRestoreSections; ++section) {
    EXPECT_EQ(RestoreSectionCommands(section).empty(), section == kRestoreChannelNames) << section;
    EXPECT_TRUE(RestoresSection(1u << section, section));
    EXPECT_FALSE(RestoresSection(1u << section, (section + 1) % kRestoreSections));
  }
  EXPECT_TRUE(RestoreSectionCommands(kRestoreSections).empty());
}

}  // namespace
}  // namespace tavix::devsim
