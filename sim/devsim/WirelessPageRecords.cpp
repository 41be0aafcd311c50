/*
 * Builds the wireless records a simulated device starts with and edits the stored hotspot list.
 * PutWirelessPageRecords hands the defaults to a ConfigStore; AddHotspot and DeleteHotspot read
 * the list record back, change it and put it back whole. Records are fixed-layout structs copied
 * byte for byte, so an incoming body or a stored list has to match its struct's size exactly.
 * Reading and writing back are separate store calls, so edits of the list must follow one another.
 */
#include "sim/devsim/WirelessPageRecords.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/WirelessRecords.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace w = devproto::wireless;

std::vector<uint8_t> Wifi() {
  w::WifiRecord r{};
  r.disabled = 0;
  Text(r.ssid, kWifiSsid);
  r.linkMode = 2;
  r.encryption = w::kEncryptWpaAes;
  r.keyFormat = 1;
  r.keyIndex = 0;
  // Copied without its terminator; the bytes after the key are zero from the initialisation.
  std::memcpy(&r.keys[0][0], kWifiKey, std::strlen(kWifiKey));
  Unwritten(r.reserved184);
  return Bytes(r);
}

std::vector<uint8_t> WifiSearch() {
  w::WifiSearchRecord r{};
  Unwritten(r.reserved0);
  r.count = kWifiNetworks;
  Unwritten(r.reserved5);
  for (int n = 0; n < w::kSearchEntries; ++n) {
    w::WifiSearchEntry& e = r.entries[n];
    // The first entry carries the same name as the record from Wifi; the others are Net-2, Net-3
    // and so on.
    Text(e.ssid, n == 0 ? std::string(kWifiSsid) : "Net-" + std::to_string(n + 1));
    e.linkMode = n % 3;       // auto, ad hoc, infrastructure
    e.encryption = n % 5;     // off, on, WEP 64, WEP 128, unknown
    Unwritten(e.reserved44);
  }
  // Replaces the zeros the loop gave entry 0, so the device's own network shows as infrastructure
  // with encryption on.
  r.entries[0].linkMode = 2;
  r.entries[0].encryption = 1;
  Unwritten(r.reserved1112);
  return Bytes(r);
}

}  // namespace

// Only builds the bytes; PutWirelessPageRecords doesn't store this record.
std::vector<uint8_t> DialupDefault() {
  w::DialRecord r{};
  Unwritten(r.reserved0);
  r.enable = 1;
  r.typeBits = 0x02u | 0x08u | 0x20u;  // TD-SCDMA, CDMA 1x, EVDO
  r.type = 3;
  Text(r.apn, "cmnet");
  Text(r.dialNumber, "#777");
  Text(r.user, "card");
  Text(r.password, "card");
  r.loggedIn = 1;
  Text(r.address, "10.64.3.17");
  Text(r.mask, "255.255.255.0");
  Text(r.gateway, "10.64.3.1");
  r.keepAlive = 30;
  for (auto& day : r.periods) {
    // The first section of each day gets values; the other five stay zero except for their
    // reserved byte.
    day[0] = w::DialSection{1, 0, 0, 0, 24, 0, 0, kUnwritten};
    for (int s = 1; s < 6; ++s) day[s].reserved7 = kUnwritten;
  }
  r.activation = 0;
  r.simPresent = 1;
  Unwritten(r.reserved922);
  return Bytes(r);
}

namespace {

std::vector<uint8_t> Hotspots() {
  w::HotspotListRecord r{};
  r.on = 1;
  r.count = 3;
  // The first two hotspots are secured and saved, with priorities 1 and 2; the third is open and
  // unsaved. Only the first has an address. Signals fall from 75 through 50 to 25.
  for (int n = 0; n < 3; ++n) {
    w::HotspotEntry& e = r.entries[n];
    Unwritten(e.reserved0);
    Text(e.ssid, kHotspots[n]);
    e.checkType = n == 2 ? 0 : 6;   // WPA2-PSK, OPEN
    e.encryption = n == 2 ? 0 : 3;  // AES, OPEN
    Text(e.password, n == 2 ? "" : "hotspot-" + std::to_string(n + 1));
    e.signal = 75 - 25 * n;
    Unwritten(e.reserved272);
    e.saved = n < 2 ? 1 : 0;
    e.priority = n < 2 ? n + 1 : 0;
    Text(e.address, n == 0 ? "192.168.8.20" : "");
    Text(e.mask, n == 0 ? "255.255.255.0" : "");
    Text(e.gateway, n == 0 ? "192.168.8.1" : "");
    Unwritten(e.reserved672);
  }
  for (int n = 3; n < w::kHotspotRoom; ++n) std::memset(&r.entries[n], kUnwritten, sizeof r.entries[n]);
  Unwritten(r.reserved110508);
  return Bytes(r);
}

std::vector<uint8_t> CurrentHotspot() {
  // Repeats the name and addresses of the first entry in Hotspots, so change both together.
  w::CurrentHotspotRecord r{};
  Text(r.ssid, kHotspots[0]);
  Text(r.address, "192.168.8.20");
  Text(r.mask, "255.255.255.0");
  Text(r.gateway, "192.168.8.1");
  Unwritten(r.reserved528);
  return Bytes(r);
}

// The list record as kept, when it is at its size.
bool ReadList(const ConfigStore& store, w::HotspotListRecord& list) {
  const auto bytes = store.Get(w::kHotspotListConfig, devproto::kDeviceWide);
  // A record of another size counts as missing, which keeps the copy within the stored bytes.
  if (!bytes || bytes->size() != sizeof list) return false;
  std::memcpy(&list, bytes->data(), sizeof list);
  return true;
}

bool ReadConfiguration(const std::vector<uint8_t>& body, w::HotspotConfigRecord& c) {
  if (body.size() != sizeof c) return false;
  std::memcpy(&c, body.data(), sizeof c);
  // A text may fill its field to the last byte; ending it here gives up that byte so that strcmp
  // in DeleteHotspot stops inside the field.
  c.ssid[sizeof c.ssid - 1] = '\0';
  c.password[sizeof c.password - 1] = '\0';
  c.address[sizeof c.address - 1] = '\0';
  c.mask[sizeof c.mask - 1] = '\0';
  c.gateway[sizeof c.gateway - 1] = '\0';
  return true;
}

std::vector<uint8_t> Signals() {
  w::SignalRecord r{};
  Unwritten(r.reserved0);
  r.signal[0] = 50;  // TD-SCDMA
  r.signal[2] = 24;  // CDMA 1x
  r.signal[4] = 75;  // EVDO
  r.typeInUse = 3;
  Unwritten(r.reserved28);
  return Bytes(r);
}

}  // namespace

// Appends without looking for the same name, so adding a configuration twice gives two entries. A
// full list, or a body or stored list of the wrong size, returns false and leaves the store as it
// was.
bool AddHotspot(ConfigStore& store, const std::vector<uint8_t>& configuration) {
  w::HotspotConfigRecord c;
  auto list = std::make_unique<w::HotspotListRecord>();
  if (!ReadConfiguration(configuration, c) || !ReadList(store, *list)) return false;
  // The stored count is used as an index below, so it is brought into range first.
  const int count = std::clamp(list->count, 0, w::kHotspotEntries);
  if (count >= w::kHotspotEntries) return false;
  w::HotspotEntry& e = list->entries[count];
  // A free entry may still hold the fill bytes from Hotspots; clearing it leaves the fields not
  // set below at zero.
  std::memset(&e, 0, sizeof e);
  // The entry's field sets the length copied, so the configuration's field must be at least as
  // long. The same goes for the texts below.
  std::memcpy(e.ssid, c.ssid, sizeof e.ssid);
  e.checkType = c.checkType;
  e.encryption = c.encryption;
  std::memcpy(e.password, c.password, sizeof e.password);
  e.saved = 1;
  e.priority = c.priority;
  std::memcpy(e.address, c.address, sizeof e.address);
  std::memcpy(e.mask, c.mask, sizeof e.mask);
  std::memcpy(e.gateway, c.gateway, sizeof e.gateway);
  list->count = count + 1;
  store.Put(w::kHotspotListConfig, devproto::kDeviceWide, Bytes(*list));
  return true;
}

// Removes each entry whose name and priority both match. The result is true even when nothing
// matched.
bool DeleteHotspot(ConfigStore& store, const std::vector<uint8_t>& configuration) {
  w::HotspotConfigRecord c;
  auto list = std::make_unique<w::HotspotListRecord>();
  if (!ReadConfiguration(configuration, c) || !ReadList(store, *list)) return false;
  const int count = std::clamp(list->count, 0, w::kHotspotEntries);
  int kept = 0;
  for (int n = 0; n < count; ++n) {
    const w::HotspotEntry& e = list->entries[n];
    // strnlen first makes sure that the stored name ends inside its field; a name without an end
    // never matches and is kept.
    const bool named = strnlen(e.ssid, sizeof e.ssid) < sizeof e.ssid && std::strcmp(e.ssid, c.ssid) == 0 &&
                       e.priority == c.priority;
    if (named) continue;
    // Closes gaps in order: with A, B, C and B removed, C moves to index 1, index 2 is zeroed
    // below and the count becomes 2.
    if (kept != n) list->entries[kept] = e;
    ++kept;
  }
  for (int n = kept; n < count; ++n) std::memset(&list->entries[n], 0, sizeof list->entries[n]);
  list->count = kept;
  store.Put(w::kHotspotListConfig, devproto::kDeviceWide, Bytes(*list));
  return true;
}

void PutWirelessPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  (void)profile;
  PutIfMissing(store, w::kWifiConfig, Wifi());
  PutIfMissing(store, w::kWifiSearchConfig, WifiSearch());  // read on channel 0, kept device-wide
  // This record and the current hotspot are kept under keys made by BlockCommand; the other three
  // use their config numbers directly.
  PutIfMissing(store, BlockCommand(w::kSignalBlock), Signals());
  PutIfMissing(store, w::kHotspotListConfig, Hotspots());
  PutIfMissing(store, BlockCommand(w::kCurrentHotspotBlock), CurrentHotspot());
}

}  // namespace tavix::devsim
