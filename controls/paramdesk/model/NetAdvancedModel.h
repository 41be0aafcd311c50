#pragma once
// The advanced network page's rules without a window: which remote-host kinds a device
// offers, how each kind lays the page out, what an entry shows and stores, and what a
// failed save means. Qt-free.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/NetworkLayouts.h"

namespace tavix::paramdesk::netadv {

namespace net = devproto::net;

enum Kind : int {
  kAlarmServer = 0, kLogServer, kSmtpServer, kMulticast, kNfsServer, kPppoe, kDdnsServer, kDnsServer, kKinds
};
const char* KindText(int kind);  // "Alarm Server" ... (translation keys)

inline constexpr const char* kPppoeStopped = "PPPoE link has been stoped, browser will quit.";
inline constexpr int32_t kMinPort = 1;
inline constexpr int32_t kMaxPort = 65500;
inline constexpr size_t kUserBytes = 31;
inline constexpr size_t kPasswordBytes = 31;
inline constexpr size_t kDdnsNameBytes = 63;
inline constexpr size_t kRegisteredBytes = 16;

// Kinds 3 and 5 (5 alone without broadcast) from protocol level 5, 5 and 6 below it.
std::vector<int> OfferedKinds(uint32_t protocolLevel, bool broadcast);

// The entry of a kind inside the page record; null outside 0..7.
net::RemoteHostEntry* Entry(net::NetPageRecord& record, int kind);
const net::RemoteHostEntry* Entry(const net::NetPageRecord& record, int kind);

struct Layout {
  bool radios = false;            // "Network Adapter" / "WLAN"
  bool enableShown = false;
  bool enableEnabled = false;
  bool addressRowShown = false;   // address and port labels, controls and hint
  bool addressEnabled = false;
  bool portEnabled = false;
  bool accountEnabled = false;    // user and password
  bool extraLabelShown = false;
  bool extraShown = false;
  bool extraEnabled = false;
  bool extraReadOnly = false;
  int extraLimit = 0;
  const char* extraLabel = "";    // "Regist IP:" for PPPoE (translation key)
};
Layout LayoutOf(int kind, bool pppoeRadios, uint32_t protocolLevel, uint8_t deviceType);

// What the controls of one entry show.
struct KindView {
  bool enabled = false;
  std::string address;
  std::string port;
  std::string user;
  std::string password;
  std::string extra;  // PPPoE: the registered address; DDNS server: the host name
  int radio = 0;      // PPPoE: the interface dialling
};
KindView ShowKind(const net::NetPageRecord& record, int kind);

enum class Result { Ok, NoKind, PortOutOfRange };
// Stores a kind from the view, all or nothing: the port, when the layout lets the operator
// edit it, must be a number in 1..65500; a port the operator cannot edit stays as read.
// Texts are cut to their fields in whole UTF-8 characters.
Result StoreKind(const KindView& view, const Layout& layout, net::NetPageRecord& record, int kind);

// After a refused save: true when PPPoE was switched off while its link had an address
// (the link drops and the host must log in again); false for a plain failure.
bool PppoeStopped(const net::NetPageRecord& saved);

}  // namespace tavix::paramdesk::netadv
