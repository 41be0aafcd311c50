/*
 * Maps a remote-host kind to its entry in the network page record and moves that entry to and from
 * the controls. ShowKind and StoreKind share the Entry lookup; the Layout that LayoutOf builds
 * also goes into StoreKind, where it decides whether the typed port counts. StoreKind writes
 * fields such as user and password even when the layout disables them, so the view should start
 * from ShowKind. PppoeStopped reads the record after a refused save.
 */
#include "controls/paramdesk/model/NetAdvancedModel.h"

#include <cstring>

#include "controls/paramdesk/model/NetworkPageModel.h"
#include "ui/base/TextConvert.h"

namespace tavix::paramdesk::netadv {

namespace {

using netpage::FieldText;
using netpage::PutText;

// The six-character limit keeps the value at 999999 or less, so it cannot overflow. Signs and
// blanks are refused, leading zeros pass ("000080" is 80), and port is untouched on failure.
// StoreKind checks the range.
bool ParsePort(const std::string& text, int32_t& port) {
  if (text.empty() || text.size() > 6) return false;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  port = value;
  return true;
}

}  // namespace

const char* KindText(int kind) {
  static constexpr const char* kTexts[] = {"Alarm Server", "Log Server", "SMTP Server", "Multicast",
                                           "NFS Server",   "PPPoE",      "DDNS Server", "DNS Server"};
  return kind >= 0 && kind < kKinds ? kTexts[kind] : "";
}

std::vector<int> OfferedKinds(uint32_t protocolLevel, bool broadcast) {
  if (protocolLevel < 5) return {kPppoe, kDdnsServer};
  if (broadcast) return {kMulticast, kPppoe};
  return {kPppoe};
}

net::RemoteHostEntry* Entry(net::NetPageRecord& record, int kind) {
  if (kind >= 0 && kind < static_cast<int>(net::kRemoteHostKinds)) return &record.hosts[kind];
  if (kind == kDdnsServer) return &record.ddns;
  if (kind == kDnsServer) return &record.dns;
  return nullptr;
}
const net::RemoteHostEntry* Entry(const net::NetPageRecord& record, int kind) {
  // The cast only shares the lookup: the other overload takes an address without writing, and the
  // result is const again.
  return Entry(const_cast<net::NetPageRecord&>(record), kind);
}

Layout LayoutOf(int kind, bool pppoeRadios, uint32_t protocolLevel, uint8_t deviceType) {
  Layout l;
  const bool pppoe = kind == kPppoe;
  const bool ddns = kind == kDdnsServer;
  l.radios = pppoe && pppoeRadios;
  if (pppoe) {
    l.extraLabel = "Regist IP:";
    l.extraLimit = static_cast<int>(kRegisteredBytes);
    l.extraReadOnly = true;
  } else if (ddns) {
    l.extraLimit = 64;
  }
  l.enableShown = pppoe || ddns;
  l.enableEnabled = kind == kAlarmServer || pppoe || ddns;
  l.addressEnabled = !pppoe;
  l.portEnabled = !pppoe && kind != kDnsServer;
  l.accountEnabled = pppoe;
  l.extraLabelShown = pppoe || ddns;
  l.extraShown = pppoe || (ddns && protocolLevel < 5);
  l.extraEnabled = true;
  // Must follow the kind rules because it overrides them: what was shown stays shown but cannot be
  // edited, and with portEnabled off StoreKind keeps the stored port.
  if (deviceType == 16) {
    l.addressEnabled = l.portEnabled = l.accountEnabled = false;
    l.extraEnabled = false;
  }
  l.addressRowShown = !pppoe;
  return l;
}

KindView ShowKind(const net::NetPageRecord& record, int kind) {
  KindView v;
  const net::RemoteHostEntry* e = Entry(record, kind);
  if (!e) return v;
  v.enabled = e->enabled != 0;
  v.address = FieldText(e->address);
  v.port = std::to_string(e->port);
  v.user = FieldText(e->user);
  v.password = FieldText(e->password);
  if (kind == kPppoe) {
    v.extra = FieldText(record.pppoeAddress);
    v.radio = e->interfaceUsed == 1 ? 1 : 0;
  } else if (kind == kDdnsServer) {
    v.extra = FieldText(record.ddnsHostName);
  }
  return v;
}

Result StoreKind(const KindView& view, const Layout& layout, net::NetPageRecord& record, int kind) {
  net::RemoteHostEntry* e = Entry(record, kind);
  if (!e) return Result::NoKind;
  // Starting from the stored port means one that cannot be edited is written back unchanged. Both
  // refusals come before the first write, so a failed store leaves the record as it was.
  int32_t port = e->port;
  if (layout.portEnabled && (!ParsePort(view.port, port) || port < kMinPort || port > kMaxPort))
    return Result::PortOutOfRange;
  e->enabled = view.enabled ? 1 : 0;
  if (kind == kPppoe) e->interfaceUsed = view.radio == 1 ? 1 : 0;
  std::memset(e->address, 0, sizeof e->address);
  // Going through the number stores one form of the address; text that does not parse counts as 0.
  const std::string address = netpage::AddressText(netpage::AddressValue(view.address));
  std::memcpy(e->address, address.data(), address.size());
  PutText(e->user, view.user, kUserBytes);
  PutText(e->password, view.password, kPasswordBytes);
  e->port = static_cast<uint16_t>(port);
  // The PPPoE extra is not stored, as it only displays the registered address.
  if (kind == kDdnsServer) PutText(record.ddnsHostName, view.extra, kDdnsNameBytes);
  return Result::Ok;
}

bool PppoeStopped(const net::NetPageRecord& saved) {
  const std::string address = FieldText(saved.pppoeAddress);
  if (address.empty() || address == "0.0.0.0") return false;
  return saved.hosts[kPppoe].enabled == 0;
}

}  // namespace tavix::paramdesk::netadv
