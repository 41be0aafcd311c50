#include "sim/devsim/HostRecordDefaults.h"

#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/WireText.h"

namespace tavix::devsim {

namespace {

namespace host = devproto::host;

// Rights at 0 (count, then 68-byte entries: id, 64-byte name); users at 15,928 (count,
// then from 15,940 512-byte entries: name, right count at 32, right ids from 36).
std::vector<uint8_t> AccountRecord(size_t size, const DeviceProfile& profile) {
  static const char* const kRights[] = {"Monitor", "Playback", "Backup", "Config", "Log", "Reboot", "Ptz", "Talk"};
  constexpr size_t kRightEntry = 68;
  constexpr size_t kUsersAt = 15928;
  constexpr size_t kUserEntriesAt = 15940;
  std::vector<uint8_t> record(size, 0);
  const uint32_t rights = sizeof kRights / sizeof kRights[0];
  devproto::WriteU32(&record[0], rights);
  for (uint32_t i = 0; i < rights; ++i) {
    uint8_t* entry = &record[4 + i * kRightEntry];
    devproto::WriteU32(entry, i + 1);
    devproto::WriteFixedText(entry + 4, 64, kRights[i]);
  }
  devproto::WriteU32(&record[kUsersAt], 1);
  uint8_t* user = &record[kUserEntriesAt];
  devproto::WriteFixedText(user, 32, profile.user);
  devproto::WriteU32(user + 32, rights);
  for (uint32_t i = 0; i < rights; ++i) devproto::WriteU32(user + 36 + i * 4, i + 1);
  return record;
}

void PutIfMissing(ConfigStore& store, uint16_t command, std::vector<uint8_t> record) {
  if (!store.Get(command, devproto::kDeviceWide)) store.Put(command, devproto::kDeviceWide, std::move(record));
}

}  // namespace

void PutHostRecordDefaults(ConfigStore& store, const DeviceProfile& profile) {
  PutIfMissing(store, host::kAccounts, AccountRecord(host::kAccountsSize, profile));
  PutIfMissing(store, host::kAccountsShort, AccountRecord(host::kAccountsShortSize, profile));
  for (int type = 0; type <= 15; ++type) {
    PutIfMissing(store, static_cast<uint16_t>(host::kTypedListBase + type),
                 std::vector<uint8_t>(host::TypedListRecordSize(type), 0));
  }
  PutIfMissing(store, host::kGpsSubscription, std::vector<uint8_t>(host::kGpsSubscriptionSize, 0));
}

}  // namespace tavix::devsim
