#pragma once
// The network page's rules without a window: the interface and link-mode lists, what one
// interface shows and stores, the subnet and port checks, and what follows a save (the
// host's notices). Qt-free; records are devproto's network layouts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "sdk/devproto/NetworkLayouts.h"
#include "ui/base/TextConvert.h"

namespace tavix::paramdesk::netpage {

namespace net = devproto::net;
using Translate = std::function<std::string(const std::string&)>;

// A fixed text field of the network records, up to its first NUL.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
// The text cut to maxBytes (at most N) at a character boundary, NUL-padded.
template <size_t N>
void PutText(char (&field)[N], const std::string& text, size_t maxBytes) {
  const std::string cut = Utf8TruncateBytes(text, maxBytes < N ? maxBytes : N);
  std::memset(field, 0, N);
  std::memcpy(field, cut.data(), cut.size());
}

inline constexpr const char* kGatewayMessage = "IP and GatWay not in same griding!";
inline constexpr const char* kPortsMessage =
    "Please check the http port, the tcp port and the udp port! It should not be the same!";
inline constexpr const char* kDhcpMessage = "DHCP function is enabled, please relogin device.";

// Page commands.
inline constexpr int32_t kNetworkCommand = 26;
inline constexpr int32_t kLongNameCommand = 27;
inline constexpr int32_t kStrategyCommand = 28;
inline constexpr int32_t kHighSpeedCommand = 29;
inline constexpr int32_t kDnsCommand = 35;
inline constexpr int32_t kRateCommand = 63;

// Device types 21..24 keep a 64-byte name in the long-name record; the others 16 bytes.
bool LongNamed(int deviceType);
size_t NameBytes(int deviceType);

// The interfaces the record holds, 1 or 2 whatever its count byte says.
int InterfaceCount(const net::NetPageRecord& record);
// "Port 01", "Port 02(Wireless)": translated words, the number in two digits.
std::string InterfaceItem(int index, bool wireless, const Translate& tr);

// Link-mode list items, in list order.
enum LinkItem : int { kAdapted = 0, k10Half, k10Full, k100Half, k100Full, kLinkItems };
const char* LinkItemText(int item, bool second);  // "10M" / "half-duplex" and so on
int LinkItemOf(uint8_t mode);
uint8_t LinkModeOf(int item);

// Download rates (kbit/s) and their list texts.
inline constexpr int32_t kRates[] = {0, 32, 64, 128, 256, 512, 1024};
inline constexpr const char* kRateTexts[] = {"No Limit", "32K", "64K", "128K", "256K", "512K", "1M"};
inline constexpr const char* kStrategyTexts[] = {"Quality first", "Fluency first", "Auto Mode"};
int RateItemOf(int32_t rate);  // any other rate: "No Limit"
int32_t RateOfItem(int item);

// A dotted address as a number, first field highest; 0 for an empty text.
uint32_t AddressValue(const std::string& text);
std::string AddressText(uint32_t value);  // "" for 0
// (address AND mask) = (gateway AND mask).
bool SameSubnet(const std::string& address, const std::string& mask, const std::string& gateway);
// HTTP, TCP and UDP ports pairwise different.
bool PortsDistinct(uint32_t http, uint32_t tcp, uint32_t udp);

// What one interface shows.
struct InterfaceView {
  std::string address, mask, gateway, mac;
  bool dhcpSupported = false;
  bool dhcp = false;
  bool ethernet = false;
  bool preferred = false;
  bool wireless = false;
  int linkItem = kAdapted;
};
InterfaceView ShowInterface(const net::NetInterfaceEntry& entry);

enum class Result { Ok, GatewayOutsideSubnet, PortsEqual };
std::string Message(Result result);

// Stores interface `index` (0 or 1) from the view: only DHCP-supported of the flags kept,
// active and DHCP from the view; unless DHCP is on and supported, the gateway must lie in
// the address's subnet (else nothing changes) and the addresses are stored. On a device of
// two interfaces the other one's preference becomes the opposite of this one's.
Result StoreInterface(const InterfaceView& view, net::NetPageRecord& record, int index);

// Interface 1's address as a number, for the address-changed test.
uint32_t FirstAddress(const net::NetPageRecord& record);
bool DhcpOn(uint8_t flags);

// What the page tells the host after a good save.
enum class FollowUp {
  None,
  Relogin,         // DHCP switched on: the message, then "relogin needed"
  ReloginQuiet,    // the special network handling: "relogin needed" without a message
  AddressChanged,  // "address changed" with the new address
};
struct SaveFacts {
  bool special = false;        // FUNC_Dalmor_Special_Network
  bool pppoeChanged = false;   // the PPPoE-enabled byte differs from the last load
  bool addressChanged = false; // interface 1's address differs from before the collect
  bool dhcpSwitchedOn = false; // interface 1's DHCP on now and off at the last load
};
FollowUp AfterSave(const SaveFacts& facts);

}  // namespace tavix::paramdesk::netpage
