/*
 * Supplies the records and states a simulated device has before a host writes its own.
 * PutHostRecordDefaults fills the store at the start, calling the helpers of the single pages in
 * an order that matters: a record put early wins over the plain one offered later under the same
 * number. DefaultStates builds the answers to state queries. DefaultRecord makes a record on
 * demand for a command and channel, trying the sources with real content first and falling back to
 * zeros of the length DefaultRecordSize gives.
 */
#include "sim/devsim/HostRecordDefaults.h"

#include <algorithm>
#include <optional>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/WireText.h"
#include "sdk/webjson/WebJson.h"
#include "sim/devsim/AccessPageRecords.h"
#include "sim/devsim/AccountBook.h"
#include "sim/devsim/EncodePageRecords.h"
#include "sim/devsim/AlarmPageRecords.h"
#include "sim/devsim/CapturePageRecords.h"
#include "sim/devsim/NetFunctionPageRecords.h"
#include "sim/devsim/RecordPageRecords.h"
#include "sim/devsim/DeviceFunctionPageRecords.h"
#include "sim/devsim/RemotePageRecords.h"
#include "sim/devsim/DevicePageRecords.h"
#include "sim/devsim/DiskPageRecords.h"
#include "sim/devsim/LinkagePageRecords.h"
#include "sim/devsim/NetworkPageRecords.h"
#include "sim/devsim/RegistrationPageRecords.h"
#include "sim/devsim/ServicePageRecords.h"
#include "sim/devsim/WirelessPageRecords.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace host = devproto::host;

// The text of a zero record of a name, its channel word (where it has one) set to the
// channel + 1 as the hosts write it.
std::vector<uint8_t> JsonDefault(const devproto::json::NameInfo& info, int channel) {
  std::vector<uint8_t> record(info.recordSize, 0);
  uint32_t count = 0;
  const WebJsonField* fields = WEB_CLIENT_Fields(info.name, &count);
  // A channel of -1 stands for a device-wide name and skips the loop, leaving the channel word
  // zero; channel 0 is written as 1.
  for (uint32_t i = 0; i < count && channel >= 0; ++i) {
    if (std::string(fields[i].name) == "channel") devproto::WriteU32(&record[fields[i].offset], static_cast<uint32_t>(channel + 1));
  }
  std::string text(WEBJSON_MAX_TEXT, '\0');
  // A failed conversion gives an empty vector, which DefaultRecord passes on as a record without
  // bytes, not as a missing one.
  if (!WEB_CLIENT_PacketData(info.name, record.data(), info.recordSize, text.data(), WEBJSON_MAX_TEXT)) return {};
  // The buffer has the largest size a text may take, so it is cut at its first zero byte before it
  // is copied.
  text.resize(std::strlen(text.c_str()));
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The system attributes (configuration 1): the profile's type, serial and counts.
std::vector<uint8_t> SystemAttributes(const DeviceProfile& profile) {
  // Fields sit at fixed byte offsets and the counts are single bytes; whatever is not set here is
  // reported as zero.
  std::vector<uint8_t> record(212, 0);
  devproto::WriteU32(&record[0], 1);
  devproto::WriteFixedText(&record[100], 48, profile.serial);
  record[148] = profile.deviceType;
  devproto::WriteFixedText(&record[149], 32, profile.name);
  record[181] = profile.channels;
  record[182] = static_cast<uint8_t>(profile.audioChannels.size());
  record[186] = profile.alarmInputs;
  record[187] = profile.alarmOutputs;
  record[188] = profile.netInterfaces;
  record[191] = 2;   // RS-232 ports
  record[198] = 1;   // disks full: overwrite
  record[199] = 60;  // minutes a recording file
  record[204] = 0;   // PAL
  return record;
}

// The daylight-saving rule (configuration 33, 184 bytes): by week day, from the last
// Sunday of March 02:00 to the last Sunday of October 03:00.
std::vector<uint8_t> DaylightRule() {
  std::vector<uint8_t> record(kDstSize, 0);
  devproto::WriteU32(&record[4], 1);
  // Each rule is year, month, hour, minute, week and week day, where week -1 is the last of the
  // month and day 0 is Sunday.
  const int32_t rules[2][6] = {{2024, 3, 2, 0, -1, 0}, {2024, 10, 3, 0, -1, 0}};
  for (int r = 0; r < 2; ++r) {
    // The start rule lies at byte 8 and the end rule 56 bytes later, at 64.
    for (int f = 0; f < 6; ++f) devproto::WriteU32(&record[8 + 56 * r + 4 * f], static_cast<uint32_t>(rules[r][f]));
  }
  return record;
}

// The languages the device offers (block 16, 256 bytes): a count, then one id a byte.
std::vector<uint8_t> LanguageList() {
  std::vector<uint8_t> record(256, 0);
  const uint8_t ids[] = {0, 1, 7};
  // sizeof gives the count, 3, only because an id is one byte; a wider element type would make it
  // wrong.
  devproto::WriteU32(&record[0], sizeof ids);
  std::copy(std::begin(ids), std::end(ids), record.begin() + 4);
  return record;
}

// Configuration 16 on this channel is the platform record of its page type (the others
// travel as extended 190).
constexpr int kDeviceNameType = 10;

// The platform access records by page type: fixed records, and text blocks at the size
// their pages read; 0 for a type without one.
size_t PlatformRecordSize(int type) {
  // Pairs of page type and record size in bytes. A type must be listed here for DefaultRecordSize
  // to answer it.
  static constexpr std::pair<int, size_t> kSizes[] = {
      {2, 728},   {3, 300},   {4, 740},   {5, 180},   {6, 172},   {7, 252},   {8, 124},   {9, 172},
      {10, 152},  {11, 1212}, {12, 300},  {13, 120},  {14, 112},  {15, 76},   {26, 1024}, {28, 2048},
      {29, 1024}, {30, 256},  {31, 4096}, {32, 1024}, {33, 4096}, {34, 1024}, {36, 976},  {37, 4096},
      {38, 1024}, {39, 348},  {40, 236},  {41, 576},  {42, 460},  {44, 240},  {45, 284},  {47, 1696},
      {48, 652},  {49, 548},  {50, 296},  {51, 256},  {53, 1568},
  };
  for (const auto& [own, size] : kSizes) {
    if (own == type) return size;
  }
  return 0;
}

}  // namespace

// Meant to run on a store that already holds the login road's blocks, since some helpers complete
// those blocks. Keep the order of the calls: where a helper and a plain record share a number, the
// helper has to come first, or the zeros would take its place.
void PutHostRecordDefaults(ConfigStore& store, const DeviceProfile& profile) {
  // The same accounts in two layouts, one for each record size a host may ask for.
  PutIfMissing(store, host::kAccounts, AccountBook::DefaultRecord(host::kAccountsSize, profile));
  PutIfMissing(store, host::kAccountsShort, AccountBook::DefaultRecord(host::kAccountsShortSize, profile));
  PutRemotePageRecords(store, profile);
  PutDevicePageRecords(store, profile);  // before the empty typed lists: some start filled
  // Every list type gets a zero record of its own size, so a host that reads an unused list finds
  // it empty.
  for (int type = 0; type <= 15; ++type) {
    PutIfMissing(store, static_cast<uint16_t>(host::kTypedListBase + type),
                 std::vector<uint8_t>(host::TypedListRecordSize(type), 0));
  }
  PutIfMissing(store, host::kGpsSubscription, std::vector<uint8_t>(host::kGpsSubscriptionSize, 0));

  // Device settings the configuration host reads first.
  PutIfMissing(store, kSystemAttributes, SystemAttributes(profile));
  PutNetworkPageRecords(store, profile);  // before the empty network record
  // The fallback network record is zero except for the HTTP port, and it counts only if the
  // network page put none.
  std::vector<uint8_t> network(kNetworkSize, 0);
  devproto::WriteU16(&network[kNetworkHttpPortAt], profile.httpPort);
  PutIfMissing(store, kNetwork, network);
  PutServicePageRecords(store, profile);  // before the empty matrix record
  PutIfMissing(store, 11, std::vector<uint8_t>(1256, 0));
  PutIfMissing(store, kDaylightRule, DaylightRule());
  std::vector<uint8_t> dvrId(kDvrIdSize, 0);
  devproto::WriteFixedText(dvrId.data(), 64, profile.name);
  PutIfMissing(store, kDvrId, dvrId);
  PutIfMissing(store, BlockCommand(kLanguageBlock), LanguageList());
  const std::string platforms = profile.platformList.empty() ? std::string(kPlatformList) : profile.platformList;
  PutIfMissing(store, BlockCommand(kPlatformListBlock), std::vector<uint8_t>(platforms.begin(), platforms.end() + 1));
  std::vector<uint8_t> vendor(kVendorSize, 0);
  devproto::WriteFixedText(vendor.data(), kVendorSize, profile.vendor);
  PutIfMissing(store, BlockCommand(kVendorBlock), vendor);
  PutIfMissing(store, BlockCommand(kMailTestBlock), std::vector<uint8_t>(kMailTestSize, 0));
  PutEncodePageRecords(store, profile);
  PutRecordPageRecords(store, profile);
  // Fills in the disk block only if the store already has one of the right size; it does not
  // create it.
  PutDiskPageRecords(store, profile);
  PutLinkagePageRecords(store, profile);
  PutCapturePageRecords(store, profile);
  PutAccessPageRecords(store, profile);
  PutRegistrationPageRecords(store, profile);
  PutDeviceFunctionPageRecords(store, profile);
  PutWirelessPageRecords(store, profile);
  PutNetFunctionPageRecords(store, profile);
}

std::map<uint32_t, std::vector<uint8_t>> DefaultStates(const DeviceProfile& profile) {
  std::map<uint32_t, std::vector<uint8_t>> states;
  states[18] = {1, 0, 0, 0};  // wireless network offered
  // A table of 512 words of 32 bits in which entry n lies at byte 4 * n, so byte 20 below is entry
  // 5.
  std::vector<uint8_t> capabilities(2048, 0);
  devproto::WriteU32(&capabilities[4], 1);   // e-mail
  devproto::WriteU32(&capabilities[12], 1);  // automatic maintenance
  devproto::WriteU32(&capabilities[20], 1);  // auto register
  devproto::WriteU32(&capabilities[36], 1);  // sniffer
  devproto::WriteU32(&capabilities[44], 1);  // video matrix
  // The profile's entries come after the fixed ones and override them: entry 5 with value 0 turns
  // auto register off again. Entries outside 0 to 511 are ignored.
  for (const auto& [entry, value] : profile.functionEntries) {
    if (entry >= 0 && static_cast<size_t>(entry) < capabilities.size() / 4) devproto::WriteU32(&capabilities[entry * 4], value);
  }
  states[26] = capabilities;
  states[212] = SipStateDefault();
  states[258] = std::vector<uint8_t>(4, 0);  // short time-outs
  states[289] = std::vector<uint8_t>(48, 0);
  states[337] = std::vector<uint8_t>(6276, 0);
  states[353] = std::vector<uint8_t>(20, 0);
  // The first word tells whether a SIP account is set; without one the state stays all zero.
  if (profile.sipAccount) devproto::WriteU32(states[353].data(), 1);
  return states;
}

// The channel field has several meanings here: a page type for platform records, all channels, the
// whole device, or an index. The checks run from the special meanings to the general table, and
// nullopt means that no size is known for the pair.
std::optional<size_t> DefaultRecordSize(uint16_t command, int channel, const DeviceProfile& profile) {
  const size_t n = profile.channels;
  if (command == devproto::extended::kCommandBase + devproto::extended::kPlatformRecord ||
      (command == 16 && channel == kDeviceNameType)) {
    // For these commands the channel carries the page type, so it is not compared with the
    // profile's channel count.
    const size_t size = PlatformRecordSize(channel);
    if (size == 0) return std::nullopt;
    return size;
  }
  if (channel == devproto::kAllChannels) {
    // The configurations that share their number with a login road block.
    switch (command) {
      // Scales with the device: with 4 channels this is 4 * 340 = 1360 bytes.
      case 3: return n * 340;
      case 8: return 24;
      case 10: return 20;
      case 15: return 19416;
      case 17: return n * 904;
      case 28: return 288;
      default: return std::nullopt;
    }
  }
  // One record for each camera, so the index must be below the profile's channel count.
  if (command == 35) return channel >= 0 && channel < profile.channels ? std::optional<size_t>(820) : std::nullopt;
  // Indexes 0 to 3 are accepted whatever the number of cameras.
  if (command == 48) return channel >= 0 && channel < 4 ? std::optional<size_t>(2400) : std::nullopt;
  // What follows exists only for the whole device, so a camera index gets no size from the table.
  if (channel != devproto::kDeviceWide) return std::nullopt;
  struct Size {
    uint16_t command;
    size_t fixed;
    size_t perChannel;
  };
  // Each row is a command, a fixed size and a size per channel, which are added up: command 31 on
  // 8 channels gives 0 + 396 * 8 = 3168 bytes.
  static constexpr Size kSizes[] = {
      {6, 1916, 0},     {7, 142956, 0},   {12, 9448, 0},    {13, 0, 56},       {14, 344, 0},     {18, 12, 0},
      {19, 8, 0},       {20, 0, 4752},    {21, 200, 0},     {22, 1184, 0},     {23, 1136, 0},    {24, 0, 132},
      {25, 34184, 0},   {26, 4980, 0},    {27, 1382, 0},    {29, 308, 0},      {30, 26760, 0},   {31, 0, 396},
      {33, 184, 0},     {34, 1232, 0},    {36, 1092, 0},    {37, 6740, 0},     {38, 268, 0},     {41, 3468, 0},
      {42, 3468, 0},    {49, 4, 0},       {50, 24644, 0},   {51, 24644, 0},    {52, 54528, 0},   {53, 6276, 0},
      {54, 9796, 0},    {55, 1544, 0},    {56, 72, 0},      {57, 68352, 0},    {58, 68352, 0},   {59, 101248, 0},
      {60, 68352, 0},   {61, 68352, 0},   {62, 6408, 0},    {63, 960, 0},      {64, 7956, 0},    {66, 532, 0},
      {67, 1316, 0},    {68, 304, 0},     {70, 1560, 0},    {71, 110856, 0},   {72, 103424, 0},  {73, 4480, 0},
      {74, 256, 0},     {75, 1544, 0},    {80, 19416, 0},   {81, 324, 0},      {kAutoLogout, 8, 0},
      // Device blocks (3000 + n) the host reads.
      {BlockCommand(14), 0, 136}, {BlockCommand(16), 256, 0},  {BlockCommand(21), 5508, 0},
      {BlockCommand(22), 176, 0}, {BlockCommand(23), 280, 0},  {BlockCommand(30), 1552, 0},
      {BlockCommand(32), 6496, 0}, {BlockCommand(36), 144, 0}, {BlockCommand(37), 128, 0},
  };
  // The camera settings hold at most 16 channels.
  if (command == 24) return std::min<size_t>(n, 16) * 132;
  for (const Size& size : kSizes) {
    if (size.command == command) return size.fixed + size.perChannel * n;
  }
  return std::nullopt;
}

// The first source that knows the command answers. Anything with real content must be tried before
// the zero record at the end, which would otherwise hide it.
std::optional<std::vector<uint8_t>> DefaultRecord(uint16_t command, int channel, const DeviceProfile& profile) {
  const bool knownChannel = channel >= 0 && channel < profile.channels;
  if (auto alarm = AlarmDefaultRecord(command, channel, profile)) return alarm;
  if (const auto* info = devproto::json::ByCommand(command)) {
    // A per-channel name asked for a channel the device lacks ends the search here; the sources
    // below are not tried.
    if (info->perChannel && !knownChannel) return std::nullopt;
    return JsonDefault(*info, info->perChannel ? channel : -1);
  }
  if (command == devproto::extended::kCommandBase + devproto::extended::kUpnpText && knownChannel) {
    const auto upnp = JsonDefault(devproto::json::kNames[devproto::json::IndexOf("UPNP")], -1);
    // The UPNP text goes to the start of a block of fixed size, and the bytes after it stay zero.
    std::vector<uint8_t> text(devproto::extended::kUpnpTextSize, 0);
    std::copy(upnp.begin(), upnp.end(), text.begin());
    return text;
  }
  if (command == devproto::extended::kCommandBase + devproto::extended::kTalkFormatText &&
      (knownChannel || channel == devproto::kAllChannels || channel == devproto::kDeviceWide)) {
    const std::string text = kDefaultTalkFormats;
    // Sent at its own length, without padding or a closing zero byte, unlike the UPNP block above.
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  if (auto service = ServiceDefaultRecord(command, channel, profile)) return service;
  // Last resort: the length is known but no content, so the host gets zeros of the size it
  // expects.
  if (const auto size = DefaultRecordSize(command, channel, profile)) return std::vector<uint8_t>(*size, 0);
  return std::nullopt;
}

}  // namespace tavix::devsim
