/*
 * Converts the network record's coded fields to list items and text and back, checks an
 * interface's settings and picks the notice after a save. ShowInterface fills a view and
 * StoreInterface writes an edited one back, both relying on the link-mode and address helpers.
 * StoreInterface tests the subnet itself, but the port test is a separate call for the page to
 * make. AfterSave works only from facts the caller has gathered around the load and save.
 */
#include "controls/paramdesk/model/NetworkPageModel.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "controls/paramdesk/model/PageText.h"

namespace tavix::paramdesk::netpage {

namespace {

// Clearing first leaves no tail of a longer old text. Text of N bytes or more fills the field
// without a NUL, which FieldText can still read; the cut is by bytes, not by characters as in
// PutText.
template <size_t N>
void PutField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

}  // namespace

bool LongNamed(int deviceType) { return deviceType >= 21 && deviceType <= 24; }
size_t NameBytes(int deviceType) { return LongNamed(deviceType) ? 63 : 15; }

int InterfaceCount(const net::NetPageRecord& record) {
  if (record.interfaceCount <= 1) return 1;
  return static_cast<int>(net::kMaxInterfaces);
}

std::string InterfaceItem(int index, bool wireless, const Translate& tr) {
  char number[16];
  std::snprintf(number, sizeof number, " %02d", index + 1);
  std::string text = tr("Port") + number;
  if (wireless) text += "(" + tr("Wireless") + ")";
  return text;
}

const char* LinkItemText(int item, bool second) {
  switch (item) {
    case k10Half: return second ? "half-duplex" : "10M";
    case k10Full: return second ? "full-duplex" : "10M";
    case k100Half: return second ? "half-duplex" : "100M";
    case k100Full: return second ? "full-duplex" : "100M";
    default: return second ? "" : "Adapted";
  }
}

// Several modes share an item, so a round trip may change the byte: mode 2 shows as 10M
// half-duplex, which LinkModeOf stores as 3, and mode 5 comes back as 4. Unlisted modes show as
// Adapted and come back as 7.
int LinkItemOf(uint8_t mode) {
  switch (mode) {
    case 1: return k10Full;
    case 2: case 3: return k10Half;
    case 4: case 5: return k100Full;
    case 6: return k100Half;
    default: return kAdapted;
  }
}

uint8_t LinkModeOf(int item) {
  switch (item) {
    case k10Half: return 3;
    case k10Full: return 1;
    case k100Half: return 6;
    case k100Full: return 4;
    default: return 7;
  }
}

// A rate of 256 gives item 4. An unlisted rate such as 300 gives item 0, which RateOfItem turns
// into 0, so the old rate is not kept.
int RateItemOf(int32_t rate) {
  for (size_t i = 0; i < std::size(kRates); ++i)
    if (kRates[i] == rate) return static_cast<int>(i);
  return 0;
}

int32_t RateOfItem(int item) {
  return item >= 0 && item < static_cast<int>(std::size(kRates)) ? kRates[item] : 0;
}

uint32_t AddressValue(const std::string& text) {
  const auto fields = pagetext::ParseIp(text);
  if (!fields) return 0;
  return (uint32_t{(*fields)[0]} << 24) | (uint32_t{(*fields)[1]} << 16) | (uint32_t{(*fields)[2]} << 8) | (*fields)[3];
}

std::string AddressText(uint32_t value) {
  return pagetext::FormatIp({static_cast<int>(value >> 24), static_cast<int>((value >> 16) & 0xFF),
                             static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF)});
}

// With mask 0xFFFFFF00, 0x0A010205 and 0x0A0102FE both reduce to 0x0A010200 and so match.
bool SameSubnet(const std::string& address, const std::string& mask, const std::string& gateway) {
  const uint32_t m = AddressValue(mask);
  return (AddressValue(address) & m) == (AddressValue(gateway) & m);
}

bool PortsDistinct(uint32_t http, uint32_t tcp, uint32_t udp) { return http != tcp && http != udp && tcp != udp; }

InterfaceView ShowInterface(const net::NetInterfaceEntry& entry) {
  InterfaceView v;
  v.address = FieldText(entry.address);
  v.mask = FieldText(entry.mask);
  v.gateway = FieldText(entry.gateway);
  v.mac = FieldText(entry.mac);
  v.dhcpSupported = (entry.flags & net::kInterfaceDhcpSupported) != 0;
  v.dhcp = (entry.flags & net::kInterfaceDhcpOn) != 0;
  v.ethernet = (entry.flags & net::kInterfaceActive) != 0;
  v.preferred = entry.preferred != 0;
  v.wireless = entry.wireless == 1;
  v.linkItem = LinkItemOf(entry.linkMode);
  return v;
}

std::string Message(Result result) {
  switch (result) {
    case Result::GatewayOutsideSubnet: return kGatewayMessage;
    case Result::PortsEqual: return kPortsMessage;
    default: return {};
  }
}

Result StoreInterface(const InterfaceView& view, net::NetPageRecord& record, int index) {
  if (index < 0 || index >= static_cast<int>(net::kMaxInterfaces)) return Result::Ok;
  net::NetInterfaceEntry& e = record.interfaces[index];
  // Support is read from the stored flags, not from the view. A DHCP tick on an interface without
  // support therefore still needs a matching gateway and stores its addresses.
  const bool dhcpInUse = view.dhcp && (e.flags & net::kInterfaceDhcpSupported) != 0;
  if (!dhcpInUse && !SameSubnet(view.address, view.mask, view.gateway)) return Result::GatewayOutsideSubnet;
  // The flags are rebuilt rather than patched, so bits other than these three are dropped.
  uint8_t flags = e.flags & net::kInterfaceDhcpSupported;
  if (view.ethernet) flags |= net::kInterfaceActive;
  if (view.dhcp) flags |= net::kInterfaceDhcpOn;
  e.flags = flags;
  // While DHCP is in use the typed addresses are ignored and the stored ones stay.
  if (!dhcpInUse) {
    PutField(e.address, AddressText(AddressValue(view.address)));
    PutField(e.mask, AddressText(AddressValue(view.mask)));
    PutField(e.gateway, AddressText(AddressValue(view.gateway)));
  }
  e.linkMode = LinkModeOf(view.linkItem);
  // Cutting one byte short keeps a NUL at the end of the field.
  PutField(e.mac, view.mac.substr(0, sizeof e.mac - 1));
  e.preferred = view.preferred ? 1 : 0;
  // Keeps exactly one of the two interfaces preferred: clearing the tick on one sets it on the
  // other. The index 1 - index needs the count of two.
  if (InterfaceCount(record) == 2) record.interfaces[1 - index].preferred = view.preferred ? 0 : 1;
  return Result::Ok;
}

uint32_t FirstAddress(const net::NetPageRecord& record) { return AddressValue(FieldText(record.interfaces[0].address)); }

bool DhcpOn(uint8_t flags) { return (flags & net::kInterfaceDhcpOn) != 0; }

// The order decides when several facts hold. With special, pppoeChanged and addressChanged all set
// the result is ReloginQuiet; without special it is AddressChanged, or Relogin if DHCP was also
// switched on. A PPPoE change alone gives None.
FollowUp AfterSave(const SaveFacts& facts) {
  if (facts.special && facts.pppoeChanged && (facts.addressChanged || facts.dhcpSwitchedOn)) return FollowUp::ReloginQuiet;
  if (facts.dhcpSwitchedOn) return FollowUp::Relogin;
  if (facts.addressChanged) return FollowUp::AddressChanged;
  return FollowUp::None;
}

}  // namespace tavix::paramdesk::netpage
