/*
 * Builds the initial serial, PTZ, DDNS, remote-channel and alarm list records from a device
 * profile and offers each to the store through PutIfMissing. Small builders fill a zeroed record
 * and return its bytes, so fields not set here stay zero. Line supplies the PTZ values for both
 * the binary record and the per-channel text, which keeps the two forms in agreement.
 * PutDevicePageRecords picks the records that suit the profile and ends early for devices without
 * per-channel texts.
 */
#include "sim/devsim/DevicePageRecords.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigLayouts.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/WireText.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace layout = devproto::layout;
namespace host = devproto::host;

// Channel c's line: protocol c mod the list, address c + 1, 9600 baud 8N1 (the first
// channel at 2400 on the matrix protocol, matrix 3).
layout::PtzLineEntry Line(int c) {
  // The serial fields hold codes, not plain values: dataBits 3 with stopBits 0 and parity 0 is
  // 8N1, baudCode 3 is 2400 and 5 is 9600.
  layout::PtzLineEntry line{};
  line.dataBits = 3;
  line.stopBits = 0;
  line.parity = 0;
  line.baudCode = c == 0 ? 3 : 5;
  // Channel 0 is fixed to index 2, "PELCOASCII"; the others cycle through the four names, so
  // channel 3 gets index 3 and channel 4 gets index 0. Reordering kPtzProtocols changes which
  // protocol the matrix channel has.
  line.protocolIndex = static_cast<uint8_t>(c == 0 ? 2 : c % std::size(kPtzProtocols));
  line.address = static_cast<uint8_t>(c + 1);
  line.matrixId = c == 0 ? 3 : 0;
  return line;
}

std::vector<uint8_t> CommConfig(const DeviceProfile& profile) {
  layout::CommConfigRecord r{};
  r.protocolCount = static_cast<int32_t>(std::size(kPtzProtocols));
  for (size_t k = 0; k < std::size(kPtzProtocols); ++k)
    devproto::WriteFixedText(reinterpret_cast<uint8_t*>(r.protocolNames[k]), 16, kPtzProtocols[k]);
  // The record has room for kLegacyPtzLines lines only; channels beyond that get none here, and
  // lines beyond the channel count stay zero.
  for (int c = 0; c < profile.channels && c < static_cast<int>(layout::kLegacyPtzLines); ++c) r.lines[c] = Line(c);
  r.functionCount = static_cast<int32_t>(std::size(kPortFunctions));
  for (size_t k = 0; k < std::size(kPortFunctions); ++k)
    devproto::WriteFixedText(reinterpret_cast<uint8_t*>(r.functionNames[k]), 16, kPortFunctions[k]);
  r.ports[0] = {3, 0, 0, 7, 0, {}};  // console, 38400 8N1
  r.ports[1] = {3, 2, 2, 5, 1, {}};  // keyboard, 9600 8E2
  return Bytes(r);
}

std::vector<uint8_t> PtzText(int channel) {
  webjson::records::PtzRecord r{};
  // The text numbers channels from 1, while Line and the store's channel argument count from 0.
  r.channel = static_cast<uint32_t>(channel + 1);
  for (size_t k = 0; k < std::size(kPtzProtocols); ++k) std::strncpy(r.protocols[k], kPtzProtocols[k], 31);
  const layout::PtzLineEntry line = Line(channel);
  r.protocolIndex = line.protocolIndex;
  r.address = line.address;
  r.dataBits = line.dataBits;
  r.stopBits = line.stopBits;
  r.parity = line.parity;
  r.baudCode = line.baudCode;
  r.matrixId = line.matrixId;
  std::string text(WEBJSON_MAX_TEXT, '\0');
  if (!WEB_CLIENT_PacketData("Ptz", reinterpret_cast<uint8_t*>(&r), sizeof r, text.data(), WEBJSON_MAX_TEXT)) return {};
  // The buffer starts as all zeros, so strlen finds the end of the text; the stored bytes are cut
  // there and carry no terminator.
  text.resize(std::strlen(text.c_str()));
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> DdnsConfig() {
  layout::DdnsConfigRecord r{};
  r.serviceCount = static_cast<int32_t>(std::size(kDdnsServices));
  static constexpr const char* kHosts[] = {"127.0.0.1", "dynupdate.no-ip.invalid", "members.dyndns.invalid"};
  // The index also selects from kHosts and the record's services, so a name added to kDdnsServices
  // needs a host and a slot too.
  for (size_t i = 0; i < std::size(kDdnsServices); ++i) {
    layout::DdnsServer& e = r.services[i].server;
    e.serverTypeId = static_cast<int32_t>(i + 2);  // the third service is kind 3: its domain is an alias
    e.enable = i == 0 ? 1 : 0;
    // Copying at most size - 1 characters into a zeroed field keeps the last byte as terminator.
    std::strncpy(e.serverName, kDdnsServices[i], sizeof e.serverName - 1);
    std::strncpy(e.serverAddress, kHosts[i], sizeof e.serverAddress - 1);
    e.serverPort = i == 0 ? 8080 : 80;
    // Only the first service is enabled and has an account; the others carry a name, address and
    // port with empty account fields.
    std::strncpy(e.domainName, i == 0 ? "tavix-dvr" : "", sizeof e.domainName - 1);
    std::strncpy(e.userName, i == 0 ? "dvr" : "", sizeof e.userName - 1);
    std::strncpy(e.password, i == 0 ? "dvr-secret" : "", sizeof e.password - 1);
    e.aliveTimeSec = 300;
  }
  return Bytes(r);
}

// A typed list: entries of `count` indices with a zero state, `entries` slots in all.
std::vector<uint8_t> TypedList(int type, size_t slots, size_t used) {
  std::vector<uint8_t> record(host::TypedListRecordSize(type), 0);
  // The leading count is the number of slots, not of used entries. With 32 slots and 4 inputs it
  // says 32, entries 0 to 3 carry their index and the rest stay zero.
  devproto::WriteU32(record.data(), static_cast<uint32_t>(slots));
  const size_t entry = host::TypedListEntry(type);
  // Entries start at byte 4, after the count, each with its 16-bit index first. The slots have to
  // fit the size given for the type.
  for (size_t i = 0; i < used && i < slots; ++i) devproto::WriteU16(&record[4 + entry * i], static_cast<uint16_t>(i));
  return record;
}

}  // namespace

bool KeepsRemoteChannels(const DeviceProfile& profile) {
  return (profile.deviceType == 28 || profile.deviceType == 31) && profile.remoteChannels > 0;
}

void PutDevicePageRecords(ConfigStore& store, const DeviceProfile& profile) {
  PutIfMissing(store, layout::kCommConfig, CommConfig(profile));
  PutIfMissing(store, layout::kDdnsConfig, DdnsConfig());
  if (KeepsRemoteChannels(profile)) {
    std::vector<uint8_t> remote(layout::kRemoteChannelsSize, 0);
    // Capped at the device's own channels: 20 remote channels on a 16-channel device are stored as
    // 16.
    devproto::WriteU32(&remote[layout::kRemoteChannelCountAt], std::min(profile.remoteChannels, profile.channels));
    remote[layout::kRemotePtzFlagAt] = 1;
    PutIfMissing(store, layout::kRemoteChannels, remote);
  }
  // The lists hold as many entries as the host's records: 32 inputs, 8 outputs and modes.
  PutIfMissing(store, static_cast<uint16_t>(host::kTypedListBase + layout::kAlarmInputList),
               TypedList(layout::kAlarmInputList, 32, profile.alarmInputs));
  PutIfMissing(store, static_cast<uint16_t>(host::kTypedListBase + layout::kAlarmOutputList),
               TypedList(layout::kAlarmOutputList, 8, 8));
  std::vector<uint8_t> modes = TypedList(layout::kOutputModeList, 8, 8);
  for (size_t i = 0; i < profile.alarmOutputs && i < 8; ++i)
    devproto::WriteU16(&modes[4 + 32 * i + 2], 2);  // by schedule
  PutIfMissing(store, static_cast<uint16_t>(host::kTypedListBase + layout::kOutputModeList), std::move(modes));
  const auto per = profile.functionEntries.find(30);
  // Leaves unless function 30 has a nonzero entry and the device has more than 16 channels. A
  // record meant for every device has to be put before this return.
  if (per == profile.functionEntries.end() || per->second == 0 || profile.channels <= 16) return;
  const int ptz = devproto::json::IndexOf("Ptz");
  // A negative index means the name "Ptz" was not found; the loop then stores nothing.
  for (int c = 0; c < profile.channels && ptz >= 0; ++c)
    PutIfMissing(store, static_cast<uint16_t>(devproto::json::kCommandBase + ptz), PtzText(c), c);
}

}  // namespace tavix::devsim
