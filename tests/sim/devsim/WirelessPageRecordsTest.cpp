// The wireless records a device starts with (Wi-Fi, search result, dial-up, signals, the
// hotspot list and the connected hotspot), 0xA5 in bytes no page writes, the demonstration
// set's GPS switch, and controls 210 and 211 on the hotspot list.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/WirelessRecords.h"
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DemoSet.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/WirelessPageRecords.h"

namespace tavix::devsim::test {
namespace {

namespace w = devproto::wireless;

// Copies the stored bytes into a zeroed record of type R. If the record is missing, the failure is
// noted and the zeroed record is returned, so callers can go on reading it. The smaller of the two
// sizes bounds the copy when the stored length is wrong.
template <class R>
std::unique_ptr<R> Record(const ConfigStore& store, uint16_t command) {
  auto record = std::make_unique<R>();
  const auto bytes = store.Get(command, devproto::kDeviceWide);
  EXPECT_TRUE(bytes.has_value()) << command;
  if (!bytes) return record;
  EXPECT_EQ(bytes->size(), sizeof(R)) << command;
  std::memcpy(record.get(), bytes->data(), std::min(bytes->size(), sizeof(R)));
  return record;
}

// Builds the bytes that controls 210 and 211 take. The struct starts zeroed, and that supplies the
// terminators: the SSID is cut one short of its field, and the copies of 9 and 8 characters carry
// none themselves.
std::vector<uint8_t> Configuration(const std::string& ssid, int32_t priority) {
  w::HotspotConfigRecord c{};
  std::memcpy(c.ssid, ssid.data(), std::min(ssid.size(), sizeof c.ssid - 1));
  c.priority = priority;
  c.checkType = 5;
  c.encryption = 1;
  std::memcpy(c.password, "secret-pw", 9);
  std::memcpy(c.address, "10.1.1.9", 8);
  std::vector<uint8_t> bytes(sizeof c);
  std::memcpy(bytes.data(), &c, sizeof c);
  return bytes;
}

TEST(WirelessPageRecords, EveryDeviceStartsWithValidWirelessRecords) {
  DeviceProfile profile;
  ConfigStore store(profile);
  PutHostRecordDefaults(store, profile);
  const auto wifi = Record<w::WifiRecord>(store, w::kWifiConfig);
  EXPECT_EQ(wifi->disabled, 0);
  EXPECT_EQ(wifi->encryption, w::kEncryptWpaAes);
  EXPECT_STREQ(&wifi->keys[0][0], kWifiKey);
  // A byte that still reads 0xA5 has not been cleared, which a default of 0 could not show.
  for (uint8_t b : wifi->reserved184) EXPECT_EQ(b, 0xA5);
  const auto search = Record<w::WifiSearchRecord>(store, w::kWifiSearchConfig);
  EXPECT_EQ(search->count, 12);
  // Entry 11 is the last of the twelve, so the list is filled up to its count.
  EXPECT_STREQ(search->entries[11].ssid, "Net-12");
  const auto dial = Record<w::DialRecord>(store, w::kDialConfig);
  // Bits 1, 3 and 5 together: 2 + 8 + 32 = 42.
  EXPECT_EQ(dial->typeBits, (1u << 1) | (1u << 3) | (1u << 5));
  EXPECT_STREQ(dial->apn, "cmnet");
  EXPECT_EQ(dial->periods[0][0].endHour, 24);
  // The signals and the connected hotspot are stored under a command derived from a block number,
  // unlike the settings records, whose command is used directly.
  const auto signals = Record<w::SignalRecord>(store, BlockCommand(w::kSignalBlock));
  EXPECT_EQ(signals->signal[0], 50);
  EXPECT_EQ(signals->signal[2], 24);
  EXPECT_EQ(signals->signal[4], 75);
  const auto list = Record<w::HotspotListRecord>(store, w::kHotspotListConfig);
  ASSERT_EQ(list->count, 3);
  // The flags are 0 or 1, so their sum counts the saved entries: two of three, whichever they are.
  EXPECT_EQ(list->entries[0].saved + list->entries[1].saved + list->entries[2].saved, 2);
  EXPECT_EQ(list->entries[1].priority, 2);
  // Entry 3 lies just past the count of 3, so unused entries carry the filler too.
  EXPECT_EQ(list->entries[3].reserved0[0], 0xA5);
  const auto current = Record<w::CurrentHotspotRecord>(store, BlockCommand(w::kCurrentHotspotBlock));
  EXPECT_STREQ(current->ssid, list->entries[0].ssid);
}

TEST(WirelessPageRecords, TheSecondAndThirdDemonstrationDevicesShowTheGpsPage) {
  const auto devices = DemoSet::DemonstrationDevices();
  ASSERT_EQ(devices.size(), 4u);
  EXPECT_NE(devices[0].profile.ruleFile.find("Insert_GPS=0"), std::string::npos);
  EXPECT_NE(devices[3].profile.ruleFile.find("Insert_GPS=0"), std::string::npos);
  for (size_t i : {1u, 2u}) {
    EXPECT_NE(devices[i].profile.ruleFile.find("Insert_GPS=1"), std::string::npos) << i;
    // Finding the 1 is not enough: a file that held both lines would pass the check above and
    // still leave the switch unclear.
    EXPECT_EQ(devices[i].profile.ruleFile.find("Insert_GPS=0"), std::string::npos) << i;
  }
}

TEST(WirelessPageRecords, Control210AddsASavedEntryAnd211RemovesTheNamedOne) {
  DeviceProfile profile;
  ConfigStore store(profile);
  PutHostRecordDefaults(store, profile);
  ASSERT_TRUE(AddHotspot(store, Configuration("Lab-5G", 4)));
  auto list = Record<w::HotspotListRecord>(store, w::kHotspotListConfig);
  ASSERT_EQ(list->count, 4);
  // A new entry goes to the end, at index 3 after the three defaults. It is marked as saved
  // although the configuration sent has no such mark.
  const w::HotspotEntry& added = list->entries[3];
  EXPECT_STREQ(added.ssid, "Lab-5G");
  EXPECT_EQ(added.saved, 1);
  EXPECT_EQ(added.priority, 4);
  EXPECT_EQ(added.checkType, 5);
  EXPECT_STREQ(added.password, "secret-pw");
  EXPECT_STREQ(added.address, "10.1.1.9");
  // The same SSID with another priority is not the named entry.
  ASSERT_TRUE(DeleteHotspot(store, Configuration("Yard-AP", 5)));
  EXPECT_EQ(Record<w::HotspotListRecord>(store, w::kHotspotListConfig)->count, 4);
  ASSERT_TRUE(DeleteHotspot(store, Configuration("Yard-AP", 2)));
  list = Record<w::HotspotListRecord>(store, w::kHotspotListConfig);
  // The entries behind the removed one move up, so the list stays without gaps: the third default
  // is now second and "Lab-5G" third.
  ASSERT_EQ(list->count, 3);
  EXPECT_STREQ(list->entries[0].ssid, kHotspots[0]);
  EXPECT_STREQ(list->entries[1].ssid, kHotspots[2]);
  EXPECT_STREQ(list->entries[2].ssid, "Lab-5G");
  // Refused: another size, a full list.
  EXPECT_FALSE(AddHotspot(store, std::vector<uint8_t>(100, 0)));
  EXPECT_FALSE(DeleteHotspot(store, std::vector<uint8_t>(1677, 0)));
  // The list holds three entries at this point, so counting from 3 adds exactly as many as are
  // still free.
  for (int n = 3; n < w::kHotspotEntries; ++n) ASSERT_TRUE(AddHotspot(store, Configuration("N" + std::to_string(n), 1)));
  EXPECT_FALSE(AddHotspot(store, Configuration("one too many", 1)));
  // The refused entry must leave the full list as it was, without a count beyond the array.
  EXPECT_EQ(Record<w::HotspotListRecord>(store, w::kHotspotListConfig)->count, w::kHotspotEntries);
}

}  // namespace
}  // namespace tavix::devsim::test
