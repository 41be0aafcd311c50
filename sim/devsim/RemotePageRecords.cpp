/*
 * Fills a configuration store with the remote-channel, decode buffer, manufacturer, vehicle and
 * overlay records of a new device. Each helper builds a zero-initialised structure and sets only
 * the fields that differ from zero. PutRemotePageRecords turns the results into bytes and puts
 * them with PutIfMissing, so records already present win.
 */
#include "sim/devsim/RemotePageRecords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/RemoteLayouts.h"
#include "sim/devsim/DevicePageRecords.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace L = devproto::layout::remote;

// Copies at most N - 1 characters after clearing the field, so the text always ends in a zero.
template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

L::RemoteDeviceRecord RemoteChannels(const DeviceProfile& profile) {
  L::RemoteDeviceRecord r{};
  const bool keeps = KeepsRemoteChannels(profile);
  // On the device types that count their remote channels among their channels the count is
  // the profile's: the pages take it off the device's own channels.
  const bool counted = profile.deviceType == 28 || profile.deviceType == 31;
  // A counted device never reports more remote channels than it has channels: 16 remote of 8
  // channels gives 8.
  r.count = counted ? std::min(profile.remoteChannels, profile.channels) : kDefaultRemoteChannels;
  r.remotePtz = keeps ? 1 : 0;
  r.modelChoiceCount = 4;
  // All eight entries are filled whatever the count says, so a device with a count of 0 still
  // carries them.
  for (int i = 0; i < kDefaultRemoteChannels; ++i) {
    L::RemoteDeviceEntry& e = r.entries[i];
    const std::string address = "192.168.1." + std::to_string(101 + i);
    PutText(e.ipText, address);
    PutText(e.address, address);
    e.port = 37777;
    // Entries 0 to 5 are enabled, 6 and 7 are not, so both states occur.
    e.enable = i < 6 ? 1 : 0;
    PutText(e.userName, "admin");
    PutText(e.password, "admin");
    // Entry 5, for example, is enabled, points at remote channel 1, has model class 0 and
    // manufacturer 1.
    e.remoteChannel = i % 4;
    e.modelClass = i < kDefaultHighDefinition ? 1 : 0;
    e.manufacturer = static_cast<uint8_t>(i % 2);
    e.deviceType = 0;
  }
  return r;
}

L::DecodeBufferRecord DecodeBuffers() {
  L::DecodeBufferRecord r{};
  // Each entry gets the same range, with the buffer of 200 ms lying between its minimum and
  // maximum.
  for (L::DecodeBufferEntry& e : r.entries) {
    e.minimumMs = 40;
    e.maximumMs = 1000;
    e.bufferMs = 200;
  }
  return r;
}

L::VehicleRecord Vehicle() {
  L::VehicleRecord r{};
  r.bootEnable = 1;
  // Times are kept in seconds: 7 * 3600 is 25200, and the shutdown delay below is 300.
  r.bootSeconds = 7 * 3600;
  r.shutdownEnable = 1;
  r.shutdownSeconds = 23 * 3600;
  r.shutdownDelaySeconds = 5 * 60;
  r.noDiskReboot = 1;
  r.overSpeedEnable = 1;
  r.overSpeedKmh = 80;
  r.lowSpeedKmh = 20;
  r.overSpeedDelay = 10;
  r.lowSpeedDelay = 5;
  r.alarmBits = (1u << 0) | (1u << 1) | (1u << 6);  // front door, and the two bits pages keep
  return r;
}

L::ChannelOsdRecord ChannelOverlays() {
  L::ChannelOsdRecord r{};
  for (L::OverlayItem* item : {&r.board, &r.gps}) {
    // The comparison counts as 0 or 1, shifting the second item by 400: the board gets 200, 200,
    // 2200, 600 and the GPS item 200, 600, 2200, 1000.
    const int32_t place[] = {200, 200 + 400 * (item == &r.gps), 2200, 600 + 400 * (item == &r.gps)};
    std::memcpy(item->position + 8, place, sizeof place);
    item->onPreview = 1;
  }
  // Only the board sets this; the GPS item keeps the zero it was initialised with.
  r.board.inStream = 1;
  PutText(r.board.text, "Route 12");  // one board text for every channel, as the page writes it
  PutText(r.gps.text, "GPS");
  return r;
}

}  // namespace

void PutRemotePageRecords(ConfigStore& store, const DeviceProfile& profile) {
  PutIfMissing(store, L::kRemoteConfig, Bytes(RemoteChannels(profile)));
  PutIfMissing(store, L::kDecodeBufferConfig, Bytes(DecodeBuffers()));
  // One byte per manufacturer, set to 1 when offered; the first two are.
  std::vector<uint8_t> offered(L::kManufacturerSize, 0);
  offered[0] = 1;
  offered[1] = 1;
  PutIfMissing(store, BlockCommand(kManufacturerBlock), std::move(offered));
  PutIfMissing(store, L::kVehicleConfig, Bytes(Vehicle()));
  // The overlays are the one record here stored per channel, so a profile without channels gets
  // none.
  for (int c = 0; c < profile.channels; ++c) PutIfMissing(store, L::kChannelOsdConfig, Bytes(ChannelOverlays()), c);
}

}  // namespace tavix::devsim
