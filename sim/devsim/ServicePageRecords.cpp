/*
 * Builds the starting records of a device's network services and output tours. Some are binary
 * structures turned into bytes, others go through JsonText, which has the web JSON library write a
 * structure as text. PutServicePageRecords stores them where none exist. ServiceDefaultRecord
 * instead builds the two binary storage records on request, so they follow the profile passed in.
 */
#include "sim/devsim/ServicePageRecords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/ServiceLayouts.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace layout = devproto::layout;
namespace records = webjson::records;

// A record of a name as its text, padded with zeros to `size` when given.
std::vector<uint8_t> JsonText(const char* name, const void* record, size_t recordSize, size_t size = 0) {
  // The library writes into a caller's buffer, so the string starts at the largest size allowed
  // and is cut afterwards.
  std::string text(WEBJSON_MAX_TEXT, '\0');
  // On failure the result is empty, without any padding.
  if (!WEB_CLIENT_PacketData(name, static_cast<const uint8_t*>(record), static_cast<uint32_t>(recordSize), text.data(),
                             WEBJSON_MAX_TEXT)) {
    return {};
  }
  // Drops the unused rest of the buffer by cutting at the first zero.
  text.resize(std::strlen(text.c_str()));
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // Padding only ever lengthens: a text longer than `size` keeps its full length.
  if (size > bytes.size()) bytes.resize(size, 0);
  return bytes;
}

std::vector<uint8_t> Ntp() {
  layout::NtpRecord r{};
  r.enable = 1;
  r.port = 123;
  Text(r.serverIp, "127.0.0.1");
  Text(r.serverDomain, "time.tavix.invalid");
  r.addressKind = 0;
  r.intervalMinutes = 60;
  r.timeZone = 13;
  return Bytes(r);
}

std::vector<uint8_t> Syslog() {
  layout::SyslogRecord r{};
  Text(r.serverAddress, "127.0.0.1");
  r.port = 514;
  r.enable = 1;
  return Bytes(r);
}

std::vector<uint8_t> Upnp() {
  records::UpnpRecord r{};
  r.enable = 1;
  r.status = 1;
  // Must match the number of rows in the mapping table below, which the loop copies into the
  // entries.
  r.entryCount = 2;
  Text(r.internalAddress, "127.0.0.1");
  Text(r.externalAddress, "127.0.0.2");
  const struct {
    const char* name;
    const char* protocol;
    uint32_t external, internal;
  } kMappings[] = {{"HTTP", "TCP", 8080, 80}, {"Media", "UDP", 37778, 37778}};
  for (size_t i = 0; i < std::size(kMappings); ++i) {
    records::UpnpEntry& e = r.entries[i];
    e.enable = 1;
    Text(e.serviceName, kMappings[i].name);
    Text(e.protocol, kMappings[i].protocol);
    e.externalPort = kMappings[i].external;
    e.internalPort = kMappings[i].internal;
  }
  // This text is padded to a fixed size, unlike the other JSON records here.
  return JsonText("UPNP", &r, sizeof r, devproto::extended::kUpnpTextSize);
}

// Shifting a 32-bit value by 32 is undefined, so 32 channels or more are answered separately. Four
// channels give 0xF.
uint32_t ChannelMask(int channels) { return channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1u; }

std::vector<uint8_t> Matrix(const DeviceProfile& profile) {
  layout::MatrixConfigRecord r{};
  r.groupCount = 2;
  // Limited to 16 channels, the width of the two patterns below.
  const uint32_t all = ChannelMask(std::min<int>(profile.channels, 16));
  r.groups[0].enable = 1;
  r.groups[0].intervalSec = 10;
  // Group 0 takes every other channel from channel 0 and group 1 the ones between. With four
  // channels the masks are 0x5 and 0xA, so no channel is in both groups.
  r.groups[0].channelMask = all & 0x5555u;
  r.groups[1].enable = 0;
  r.groups[1].intervalSec = 20;
  r.groups[1].channelMask = all & 0xAAAAu;
  return Bytes(r);
}

// Both outputs alike: the page writes one set of settings into every output.
std::vector<uint8_t> SpotMatrix() {
  records::SpotMatrixRecord r{};
  r.spotCount = 2;
  for (int o = 0; o < 2; ++o) {
    records::SpotOutput& s = r.spots[o];
    s.tourEnable = 1;
    s.tourIntervalSec = 10;
    // All eleven splits get their own index as mode, but only 0, 2 and 3 get a mask; the others
    // keep 0.
    for (int k = 0; k < 11; ++k) s.splits[k].mode = k;
    s.splits[0].mask = 0x3;
    s.splits[2].mask = 0x1;
    s.splits[3].mask = 0x1;
  }
  return JsonText("SpotMatrix", &r, sizeof r);
}

// Every channel stores 08:00-12:30 regular and 20:00-24:00 on alarm, Sunday to Saturday.
template <typename Schedule>
void FillSchedule(Schedule& schedule) {
  // Sets only the fields that are not zero, so the record must be zero-initialised by the caller.
  // Periods after the first two stay empty.
  for (auto& day : schedule.days) {
    day[0].startHour = 8;
    day[0].endHour = 12;
    day[0].endMinute = 30;
    day[0].regular = 1;
    day[1].startHour = 20;
    day[1].endHour = 24;
    day[1].alarm = 1;
  }
}

// Serves both storage configurations: `naming` adds the picture names and folders per channel,
// everything else is the same.
std::vector<uint8_t> Nas(const DeviceProfile& profile, bool naming) {
  layout::NasConfigRecord r{};
  r.enable = 1;
  Text(r.hostIp, "127.0.0.1");
  r.port = 21;
  Text(r.remotePath, "/record");
  Text(r.userName, "nas");
  Text(r.password, "nas-secret");
  r.fileSizeMb = 128;
  r.protocol = 0;
  r.protocolMask = 5;
  // The legacy record has room for a fixed number of channels; a larger profile is cut to that.
  const int channels = std::min<int>(profile.channels, static_cast<int>(layout::kNasLegacyChannels));
  for (int c = 0; c < channels; ++c) FillSchedule(r.schedules[c]);
  // With `naming` false the loop ends at once and the naming fields stay zero. Channel 0 gets
  // picture number 10 and "cam1".
  for (int c = 0; c < channels && naming; ++c) {
    r.naming[c].pictureNumber = 10 + c;
    Text(r.naming[c].imageName, ("cam" + std::to_string(c + 1)).c_str());
    Text(r.naming[c].subPath, "pictures");
  }
  return Bytes(r);
}

// The per-channel storage text: the legacy record's server and account, and the same
// schedule for each of the device's channels (the protocols offered come from the function
// list).
std::vector<uint8_t> NasText(const DeviceProfile& profile) {
  records::NasRecord r{};
  r.enable = 1;
  Text(r.hostIp, "127.0.0.1");
  r.port = 21;
  Text(r.remotePath, "/record");
  Text(r.userName, "nas");
  Text(r.password, "nas-secret");
  r.fileSizeMb = 128;
  const int channels = std::min<int>(profile.channels, static_cast<int>(records::kNasChannels));
  // Two periods a day: 08:00-12:30 regular (flags bit 0), 20:00-24:00 alarm (bit 2).
  const uint32_t periods[2][records::kNasItemWords] = {{1, 8, 0, 0, 12, 30, 0}, {4, 20, 0, 0, 24, 0, 0}};
  for (int c = 0; c < channels; ++c) {
    for (int day = 0; day < 7; ++day) {
      for (size_t p = 0; p < 2; ++p) {
        // The schedule is one flat array ordered by channel, day and period. Channel 1, day 2,
        // period 1 is item (1 * 7 + 2) * 2 + 1 = 19 and starts at word 19 * kNasItemWords.
        const size_t item = (static_cast<size_t>(c * 7 + day) * 2 + p) * records::kNasItemWords;
        for (size_t w = 0; w < records::kNasItemWords; ++w) r.schedules[item + w] = periods[p][w];
      }
    }
  }
  return JsonText("NAS", &r, sizeof r);
}

}  // namespace

// The binary storage records are not put here, since a stored copy would not follow the profile;
// only the "NAS" text is.
void PutServicePageRecords(ConfigStore& store, const DeviceProfile& profile) {
  const int deviceWide = devproto::kDeviceWide;
  PutIfMissing(store, layout::kNtpConfig, Ntp(), deviceWide);
  PutIfMissing(store, layout::kSyslogConfig, Syslog(), deviceWide);
  PutIfMissing(store, static_cast<uint16_t>(devproto::extended::kCommandBase + devproto::extended::kUpnpText), Upnp(),
               devproto::kAllChannels);
  PutIfMissing(store, layout::kMatrixConfig, Matrix(profile), deviceWide);
  // Named configurations share one number range, so the command is its base plus the index of the
  // name.
  const auto json = [](const char* name) { return static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf(name)); };
  PutIfMissing(store, json("SpotMatrix"), SpotMatrix(), deviceWide);
  PutIfMissing(store, json("NAS"), NasText(profile), deviceWide);
}

std::optional<std::vector<uint8_t>> ServiceDefaultRecord(uint16_t command, int channel, const DeviceProfile& profile) {
  // Configuration 15 shares its number with a login road block: the record is the one of
  // every channel (the block, field 0, stays the version).
  if (command == layout::kNasConfig && channel == devproto::kAllChannels) return Nas(profile, false);
  // Both the command and the channel must match; any other pair falls through to nullopt.
  if (command == layout::kNasNamingConfig && channel == devproto::kDeviceWide) return Nas(profile, true);
  return std::nullopt;
}

}  // namespace tavix::devsim
