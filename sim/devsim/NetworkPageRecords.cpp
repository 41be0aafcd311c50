/*
 * Builds the network, transfer, DNS and mail records a device starts with and puts each into the
 * store only where none exists. Addresses, ports, name and MAC come from the device profile, with
 * fixed values standing in for an unset address, mask, gateway or service port. Most records are
 * stored as the raw bytes of their struct, while the health mail is first turned into JSON text
 * and left out if that fails.
 */
#include "sim/devsim/NetworkPageRecords.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/NetworkLayouts.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace net = devproto::net;

// "a.b.c.d" of an address word in network byte order.
std::string Dotted(uint32_t networkOrder) {
  const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

std::string Mac(const std::array<uint8_t, 6>& mac) {
  // Six pairs of digits and five colons make 17 characters, plus the terminator.
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::vector<uint8_t> NetworkRecord(const DeviceProfile& profile) {
  net::NetworkConfigRecord r{};
  Text(r.name, profile.name.substr(0, 15));
  // Only the service port has a fallback here; the profile's HTTP port goes in as it is, even when
  // zero.
  r.ports = {10, profile.servicePort != 0 ? profile.servicePort : uint16_t{37777}, 37778, profile.httpPort, 443, 8443};
  net::NetInterfaceEntry& wired = r.interfaces[0];
  Text(wired.address, profile.address != 0 ? Dotted(profile.address) : "192.168.1.108");
  Text(wired.mask, profile.mask != 0 ? Dotted(profile.mask) : "255.255.255.0");
  Text(wired.gateway, profile.gateway != 0 ? Dotted(profile.gateway) : "192.168.1.1");
  wired.linkMode = 7;
  wired.flags = net::kInterfaceActive | net::kInterfaceDhcpSupported;
  wired.preferred = 1;
  Text(wired.mac, Mac(profile.mac));
  // The second interface supports DHCP like the first but is not flagged active.
  net::NetInterfaceEntry& wireless = r.interfaces[1];
  Text(wireless.address, "10.0.0.108");
  Text(wireless.mask, "255.0.0.0");
  Text(wireless.gateway, "10.0.0.1");
  wireless.linkMode = 4;
  wireless.wireless = 1;
  wireless.flags = net::kInterfaceDhcpSupported;
  std::array<uint8_t, 6> mac = profile.mac;
  // Gives the wireless interface a MAC of its own. The sum wraps within the byte, so the last byte
  // always differs from the wired one: 0x10 becomes 0x90, and 0x90 becomes 0x10.
  mac[5] = static_cast<uint8_t>(mac[5] + 0x80);
  Text(wireless.mac, Mac(mac));

  // Host entries are picked by fixed index; those not named here stay all zero from the
  // initialiser.
  net::RemoteHostEntry& alarm = r.hosts[0];
  alarm.port = 9000;
  Text(alarm.address, "192.168.1.20");
  net::RemoteHostEntry& multicast = r.hosts[3];
  multicast.enabled = 1;
  multicast.port = 36666;
  Text(multicast.address, "239.255.42.42");
  net::RemoteHostEntry& pppoe = r.hosts[5];
  Text(pppoe.user, "pppoe-user");
  Text(pppoe.password, "pppoe-secret");
  r.ddns.enabled = 1;
  r.ddns.port = 8088;
  Text(r.ddns.address, "192.168.1.30");
  Text(r.ddnsHostName, "demo-dvr.ddns.example");
  Text(r.dns.address, "192.168.1.1");
  r.saved1242 = 1;
  return Bytes(r);
}

std::vector<uint8_t> MailRecord() {
  net::MailRecord r{};
  Text(r.server, "smtp.example.com");
  r.port = 25;
  Text(r.sender, "recorder@example.com");
  Text(r.user, "recorder");
  Text(r.password, "mail-secret");
  const char* const receivers[] = {"guard@example.com", "office@example.com", "night@example.com"};
  for (int i = 0; i < 3; ++i) Text(r.receivers[i], receivers[i]);
  Text(r.subject, "Tavix alarm");
  r.enable = 1;
  r.intervalSec = 120;
  r.attachment = 1;
  return Bytes(r);
}

// Packs the record into a zero-filled buffer of the largest text size, then cuts it at the first
// zero, so the stored text carries neither terminator nor padding. An empty result means that
// packing failed.
std::vector<uint8_t> HealthMailText() {
  webjson::records::HealthMailRecord r{};
  r.intervalMinutes = 60;
  r.enable = 1;
  std::string text(WEBJSON_MAX_TEXT, '\0');
  if (!WEB_CLIENT_PacketData("HealthMail", reinterpret_cast<uint8_t*>(&r), sizeof r, text.data(), WEBJSON_MAX_TEXT)) return {};
  text.resize(std::strlen(text.c_str()));
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

void PutNetworkPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  PutIfMissing(store, net::kNetworkConfig, NetworkRecord(profile));
  PutIfMissing(store, net::kTransferStrategy, Bytes(net::TransferStrategyRecord{0, 1, 2}));
  PutIfMissing(store, net::kHighSpeedDownload, Bytes(net::HighSpeedRecord{0, 1}));
  // Stored under the all-channels number instead of the device-wide default, so PutIfMissing looks
  // for an existing record under that same number.
  net::DnsRecord dns{};
  Text(dns.primary, "192.168.1.1");
  Text(dns.secondary, "192.168.1.2");
  // The host's record of this number lies beside the login road's block (field 0).
  PutIfMissing(store, net::kDnsConfig, Bytes(dns), devproto::kAllChannels);
  PutIfMissing(store, net::kDownloadRate, Bytes(net::DownloadRateRecord{256}));
  PutIfMissing(store, net::kMailConfig, MailRecord());
  const auto health = HealthMailText();
  // Without this check a failed packing would store an empty record, which later calls would take
  // for an existing one and never replace.
  if (!health.empty())
    PutIfMissing(store, static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf("HealthMail")), health);
}

}  // namespace tavix::devsim
