#include "sim/devsim/HostRecordDefaults.h"

#include <algorithm>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/WireText.h"
#include "sdk/webjson/WebJson.h"
#include "sim/devsim/AccountBook.h"

namespace tavix::devsim {

namespace {

namespace host = devproto::host;

void PutIfMissing(ConfigStore& store, uint16_t command, std::vector<uint8_t> record, int channel = devproto::kDeviceWide) {
  if (!store.Get(command, channel)) store.Put(command, channel, std::move(record));
}

// The text of a zero record of a name, its channel word (where it has one) set to the
// channel + 1 as the hosts write it.
std::vector<uint8_t> JsonDefault(const devproto::json::NameInfo& info, int channel) {
  std::vector<uint8_t> record(info.recordSize, 0);
  uint32_t count = 0;
  const WebJsonField* fields = WEB_CLIENT_Fields(info.name, &count);
  for (uint32_t i = 0; i < count && channel >= 0; ++i) {
    if (std::string(fields[i].name) == "channel") devproto::WriteU32(&record[fields[i].offset], static_cast<uint32_t>(channel + 1));
  }
  std::string text(WEBJSON_MAX_TEXT, '\0');
  if (!WEB_CLIENT_PacketData(info.name, record.data(), info.recordSize, text.data(), WEBJSON_MAX_TEXT)) return {};
  text.resize(std::strlen(text.c_str()));
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The system attributes (configuration 1): the profile's type, serial and counts.
std::vector<uint8_t> SystemAttributes(const DeviceProfile& profile) {
  std::vector<uint8_t> record(212, 0);
  devproto::WriteU32(&record[0], 1);
  devproto::WriteFixedText(&record[100], 48, profile.serial);
  record[148] = profile.deviceType;
  devproto::WriteFixedText(&record[149], 32, profile.name);
  record[181] = profile.channels;
  record[182] = static_cast<uint8_t>(profile.audioChannels.size());
  record[186] = profile.alarmInputs;
  record[187] = profile.alarmOutputs;
  record[188] = 1;
  return record;
}

}  // namespace

void PutHostRecordDefaults(ConfigStore& store, const DeviceProfile& profile) {
  PutIfMissing(store, host::kAccounts, AccountBook::DefaultRecord(host::kAccountsSize, profile));
  PutIfMissing(store, host::kAccountsShort, AccountBook::DefaultRecord(host::kAccountsShortSize, profile));
  for (int type = 0; type <= 15; ++type) {
    PutIfMissing(store, static_cast<uint16_t>(host::kTypedListBase + type),
                 std::vector<uint8_t>(host::TypedListRecordSize(type), 0));
  }
  PutIfMissing(store, host::kGpsSubscription, std::vector<uint8_t>(host::kGpsSubscriptionSize, 0));

  // Device settings the configuration host reads first.
  PutIfMissing(store, kSystemAttributes, SystemAttributes(profile));
  std::vector<uint8_t> network(kNetworkSize, 0);
  devproto::WriteU16(&network[kNetworkHttpPortAt], profile.httpPort);
  PutIfMissing(store, kNetwork, network);
  PutIfMissing(store, 11, std::vector<uint8_t>(1256, 0));
  PutIfMissing(store, 209, std::vector<uint8_t>(2048, 0));
  const std::string platforms = kPlatformList;
  PutIfMissing(store, kPlatformListBlock, std::vector<uint8_t>(platforms.begin(), platforms.end() + 1));
  std::vector<uint8_t> vendor(kVendorSize, 0);
  devproto::WriteFixedText(vendor.data(), kVendorSize, kVendorText);
  PutIfMissing(store, kVendorBlock, vendor);
  PutIfMissing(store, kMailTestBlock, std::vector<uint8_t>(kMailTestSize, 0));
  PutIfMissing(store, 36, std::vector<uint8_t>(1092, 0));
  PutIfMissing(store, 37, std::vector<uint8_t>(128, 0));

}

std::map<uint32_t, std::vector<uint8_t>> DefaultStates() {
  std::map<uint32_t, std::vector<uint8_t>> states;
  states[18] = {1, 0, 0, 0};  // wireless network offered
  std::vector<uint8_t> capabilities(2048, 0);
  devproto::WriteU32(&capabilities[20], 1);  // auto register
  devproto::WriteU32(&capabilities[44], 1);  // video matrix
  states[26] = capabilities;
  states[212] = std::vector<uint8_t>(68, 0);
  states[258] = std::vector<uint8_t>(4, 0);  // short time-outs
  states[289] = std::vector<uint8_t>(48, 0);
  states[337] = std::vector<uint8_t>(6276, 0);
  states[353] = std::vector<uint8_t>(20, 0);
  return states;
}

std::optional<std::vector<uint8_t>> DefaultRecord(uint16_t command, int channel, const DeviceProfile& profile) {
  const bool knownChannel = channel >= 0 && channel < profile.channels;
  if (const auto* info = devproto::json::ByCommand(command)) {
    if (info->perChannel && !knownChannel) return std::nullopt;
    return JsonDefault(*info, info->perChannel ? channel : -1);
  }
  if (command == devproto::extended::kCommandBase + devproto::extended::kUpnpText && knownChannel) {
    const auto upnp = JsonDefault(devproto::json::kNames[devproto::json::IndexOf("UPNP")], -1);
    std::vector<uint8_t> text(devproto::extended::kUpnpTextSize, 0);
    std::copy(upnp.begin(), upnp.end(), text.begin());
    return text;
  }
  return std::nullopt;
}

}  // namespace tavix::devsim
