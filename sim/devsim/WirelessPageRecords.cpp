#include "sim/devsim/WirelessPageRecords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/WirelessRecords.h"
#include "sim/devsim/HostRecordDefaults.h"

namespace tavix::devsim {

namespace {

namespace w = devproto::wireless;

constexpr uint8_t kUnwritten = 0xA5;

template <typename Record>
std::vector<uint8_t> Bytes(const Record& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

void PutIfMissing(ConfigStore& store, uint16_t command, std::vector<uint8_t> record, int channel = devproto::kDeviceWide) {
  if (!store.Get(command, channel)) store.Put(command, channel, std::move(record));
}

template <size_t N>
void Text(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <size_t N>
void Unwritten(uint8_t (&bytes)[N]) {
  std::memset(bytes, kUnwritten, N);
}

std::vector<uint8_t> Wifi() {
  w::WifiRecord r{};
  r.disabled = 0;
  Text(r.ssid, kWifiSsid);
  r.linkMode = 2;
  r.encryption = w::kEncryptWpaAes;
  r.keyFormat = 1;
  r.keyIndex = 0;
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
    Text(e.ssid, n == 0 ? std::string(kWifiSsid) : "Net-" + std::to_string(n + 1));
    e.linkMode = n % 3;       // auto, ad hoc, infrastructure
    e.encryption = n % 5;     // off, on, WEP 64, WEP 128, unknown
    Unwritten(e.reserved44);
  }
  r.entries[0].linkMode = 2;
  r.entries[0].encryption = 1;
  Unwritten(r.reserved1112);
  return Bytes(r);
}

}  // namespace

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
    day[0] = w::DialSection{1, 0, 0, 0, 24, 0, 0, kUnwritten};
    for (int s = 1; s < 6; ++s) day[s].reserved7 = kUnwritten;
  }
  r.activation = 0;
  r.simPresent = 1;
  Unwritten(r.reserved922);
  return Bytes(r);
}

namespace {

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

void PutWirelessPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  (void)profile;
  PutIfMissing(store, w::kWifiConfig, Wifi());
  PutIfMissing(store, w::kWifiSearchConfig, WifiSearch());  // read on channel 0, kept device-wide
  PutIfMissing(store, BlockCommand(w::kSignalBlock), Signals());
}

}  // namespace tavix::devsim
