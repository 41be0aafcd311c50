#include "sim/devsim/RecordPageRecords.h"

#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/WireText.h"
#include "sdk/webjson/WebJson.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

using devproto::WriteU32;

constexpr uint32_t Bit(int n) { return 1u << n; }
// Record types: 1 regular, 2 motion, 3 alarm; their snapshots 17, 18, 19.
constexpr uint32_t kAllTypes = Bit(1) | Bit(2) | Bit(3) | Bit(17) | Bit(18) | Bit(19);
// Snapshot frame rates (one a second, one every five seconds) and quality levels 1..6.
constexpr int8_t kSnapRates[] = {1, -5};
constexpr int8_t kSnapQualities[] = {10, 30, 50, 60, 80, 100};
// Resolution codes D1, CIF and QCIF.
constexpr uint32_t kSnapResolutions = Bit(0) | Bit(3) | Bit(4);

// A named record's text, as the device keeps it.
std::vector<uint8_t> JsonText(const char* name, const std::vector<uint8_t>& record) {
  std::string text(WEBJSON_MAX_TEXT, '\0');
  if (!WEB_CLIENT_PacketData(name, record.data(), static_cast<uint32_t>(record.size()), text.data(), WEBJSON_MAX_TEXT))
    return {};
  text.resize(std::strlen(text.c_str()));
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> StorageRecord(int channels) {
  std::vector<uint8_t> record(kRecordStorageEntry * static_cast<size_t>(channels), 0);
  for (int c = 0; c < channels; ++c) {
    uint8_t* entry = &record[kRecordStorageEntry * static_cast<size_t>(c)];
    WriteU32(entry + 4, kAllTypes);  // every type on the local disks
    WriteU32(entry + 268, 1);        // snapshot storage configurable
  }
  return record;
}

std::vector<uint8_t> WebRecord() {
  std::vector<uint8_t> record(kSnapWebSize, 0);
  WriteU32(&record[8], 10);  // seconds between uploaded snapshots
  devproto::WriteFixedText(&record[12], 16, "127.0.0.1");
  devproto::WriteU16(&record[28], 8080);
  WriteU32(&record[32], 30);  // seconds between state messages
  devproto::WriteFixedText(&record[36], 128, "/state");
  devproto::WriteFixedText(&record[164], 128, "/image");
  devproto::WriteFixedText(&record[292], 48, "1");
  return record;
}

// One snapshot a second at CIF, 80 % when timed; one every five seconds at D1, 60 % on events.
std::vector<uint8_t> SnapSettings(int channels) {
  std::vector<uint8_t> record(kSnapSettingsEntry * static_cast<size_t>(channels), 0);
  for (int c = 0; c < channels; ++c) {
    uint8_t* entry = &record[kSnapSettingsEntry * static_cast<size_t>(c)];
    entry[4] = 1;
    devproto::WriteU16(entry + 6, 5);
    entry[8 + 2] = 1;
    entry[8 + 4] = 3;
    entry[8 + 5] = 80;
    entry[32 + 2] = static_cast<uint8_t>(-5);
    entry[32 + 4] = 0;
    entry[32 + 5] = 60;
  }
  return record;
}

std::vector<uint8_t> SnapAbilities() {
  std::vector<uint8_t> record(kSnapAbilitySize, 0);
  for (size_t c = 0; c < 16; ++c) {
    uint8_t* cap = &record[4 + 344 * c];
    WriteU32(cap + 4, kSnapResolutions);
    WriteU32(cap + 8, sizeof kSnapRates);
    std::memcpy(cap + 12, kSnapRates, sizeof kSnapRates);
    WriteU32(cap + 140, 2);  // timed and event snapshots
    cap[144] = 0;
    cap[145] = 1;
    WriteU32(cap + 160, 1);  // JPG
    cap[164] = 1;
    WriteU32(cap + 180, sizeof kSnapQualities);
    std::memcpy(cap + 184, kSnapQualities, sizeof kSnapQualities);
  }
  return record;
}

// "SnapInfo": resolutions, frame rates, quality levels 1..6 and both snapshot modes.
std::vector<uint8_t> SnapInfo() {
  std::vector<uint8_t> record(5272, 0);
  const uint32_t resolutions[] = {0, 3, 4};
  WriteU32(&record[4], 3);
  for (size_t i = 0; i < 3; ++i) WriteU32(&record[8 + 4 * i], resolutions[i]);
  WriteU32(&record[1032], sizeof kSnapRates);
  for (size_t i = 0; i < sizeof kSnapRates; ++i) WriteU32(&record[1036 + 4 * i], static_cast<uint32_t>(kSnapRates[i]));
  WriteU32(&record[5132], 6);
  for (uint32_t level = 1; level <= 6; ++level) WriteU32(&record[5136 + 4 * (level - 1)], level);
  WriteU32(&record[5264], 3);
  WriteU32(&record[5268], 2);
  return record;
}

// "Record": the plan of configuration 5's first entry, the channel word set.
std::vector<uint8_t> RecordPlan(int channel) {
  std::vector<uint8_t> record(1192, 0);
  const std::vector<uint8_t> legacy = ConfigStore::RecordConfig(1);
  std::memcpy(record.data(), legacy.data(), legacy.size() - 4);
  WriteU32(record.data(), static_cast<uint32_t>(channel + 1));
  return record;
}

}  // namespace

void PutRecordPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  const int channels = profile.channels;
  // The device takes snapshots: bit 4 of the stream capability word.
  if (auto caps = store.Get(block::kStreamCaps, devproto::kDeviceWide); caps && caps->size() == block::kStreamCapsSize) {
    uint8_t* word = caps->data() + block::kStreamCapsWordOffset;
    if ((*word & kSnapAbilityBit) == 0) {
      *word |= kSnapAbilityBit;
      store.Put(block::kStreamCaps, devproto::kDeviceWide, std::move(*caps));
    }
  }
  PutIfMissing(store, kRecordStorage, StorageRecord(channels));
  PutIfMissing(store, kSnapWeb, WebRecord());
  PutIfMissing(store, kSnapSettings, SnapSettings(channels));
  PutIfMissing(store, BlockCommand(kSnapAbilityBlock), SnapAbilities());
  const auto per = profile.functionEntries.find(30);
  if (per == profile.functionEntries.end() || per->second == 0 || channels <= 16) return;
  const int record = devproto::json::IndexOf("Record"), snapInfo = devproto::json::IndexOf("SnapInfo");
  for (int c = 0; c < channels && record >= 0 && snapInfo >= 0; ++c) {
    PutIfMissing(store, static_cast<uint16_t>(devproto::json::kCommandBase + record), JsonText("Record", RecordPlan(c)), c);
    PutIfMissing(store, static_cast<uint16_t>(devproto::json::kCommandBase + snapInfo), JsonText("SnapInfo", SnapInfo()), c);
  }
}

}  // namespace tavix::devsim
