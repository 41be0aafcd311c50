#pragma once
// Layouts of the device's network and mail records and of the network page record the
// configuration pages exchange (page command 26, built from configuration 2), shared by the
// client's pages and the simulator. Packed, little-endian; texts zero-padded.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::net {

#pragma pack(push, 1)

inline constexpr uint16_t kNetworkConfig = 2;
inline constexpr uint16_t kTransferStrategy = 18;
inline constexpr uint16_t kHighSpeedDownload = 19;
inline constexpr uint16_t kMailConfig = 27;
inline constexpr uint16_t kDnsConfig = 28;
inline constexpr uint16_t kDownloadRate = 49;
inline constexpr uint16_t kLongName = 74;
inline constexpr uint16_t kHealthMail = 85;
inline constexpr int32_t kMailTest = 460;

inline constexpr size_t kMaxInterfaces = 2;
inline constexpr size_t kRemoteHostKinds = 6;  // kinds 0..5 side by side; 6 and 7 apart

// Interface flags.
inline constexpr uint8_t kInterfaceActive = 0x01;
inline constexpr uint8_t kInterfaceDhcpOn = 0x02;
inline constexpr uint8_t kInterfaceDhcpSupported = 0x04;

struct NetInterfaceEntry {
  char address[16];
  char mask[16];
  char gateway[16];
  uint8_t linkMode;  // 1 10M full, 2/3 10M half, 4/5 100M full, 6 100M half, 7 adapted
  uint8_t wireless;
  uint8_t flags;
  uint8_t preferred;
  char mac[40];
};
static_assert(sizeof(NetInterfaceEntry) == 92);
static_assert(offsetof(NetInterfaceEntry, linkMode) == 48);
static_assert(offsetof(NetInterfaceEntry, flags) == 50);
static_assert(offsetof(NetInterfaceEntry, preferred) == 51);
static_assert(offsetof(NetInterfaceEntry, mac) == 52);

struct RemoteHostEntry {
  uint8_t enabled;
  uint8_t interfaceUsed;  // PPPoE: 0 network adapter, 1 WLAN
  uint16_t port;
  char address[16];
  char user[64];
  char password[32];
};
static_assert(sizeof(RemoteHostEntry) == 116);
static_assert(offsetof(RemoteHostEntry, port) == 2);
static_assert(offsetof(RemoteHostEntry, address) == 4);
static_assert(offsetof(RemoteHostEntry, user) == 20);
static_assert(offsetof(RemoteHostEntry, password) == 84);

struct NetPorts {
  uint16_t maxTcp;
  uint16_t tcp;
  uint16_t udp;
  uint16_t http;
  uint16_t https;
  uint16_t ssl;
};
static_assert(sizeof(NetPorts) == 12);

// Configuration 2.
struct NetworkConfigRecord {
  uint8_t reserved0[4];
  char name[16];
  NetPorts ports;
  NetInterfaceEntry interfaces[kMaxInterfaces];
  RemoteHostEntry hosts[kRemoteHostKinds];
  char pppoeAddress[16];
  RemoteHostEntry ddns;
  char ddnsHostName[64];
  RemoteHostEntry dns;
  uint8_t reserved1224[18];
  uint16_t saved1242;
  uint8_t reserved1244[608];
};
static_assert(sizeof(NetworkConfigRecord) == 1852);
static_assert(offsetof(NetworkConfigRecord, name) == 4);
static_assert(offsetof(NetworkConfigRecord, ports) == 20);
static_assert(offsetof(NetworkConfigRecord, interfaces) == 32);
static_assert(offsetof(NetworkConfigRecord, hosts) == 216);
static_assert(offsetof(NetworkConfigRecord, pppoeAddress) == 912);
static_assert(offsetof(NetworkConfigRecord, ddns) == 928);
static_assert(offsetof(NetworkConfigRecord, ddnsHostName) == 1044);
static_assert(offsetof(NetworkConfigRecord, dns) == 1108);
static_assert(offsetof(NetworkConfigRecord, saved1242) == 1242);

// Page command 26: the network page record, one layout for every page that edits it.
struct NetPageRecord {
  uint8_t reserved0[4];
  int32_t protocolLevel;
  uint8_t deviceType;
  char name[64];  // 16 bytes used unless the device type is 21..24
  uint8_t reserved73;
  NetPorts ports;
  uint8_t interfaceCount;
  NetInterfaceEntry interfaces[kMaxInterfaces];
  uint8_t reserved271;
  RemoteHostEntry hosts[kRemoteHostKinds];
  char pppoeAddress[16];
  RemoteHostEntry ddns;
  char ddnsHostName[64];
  RemoteHostEntry dns;
};
static_assert(sizeof(NetPageRecord) == 1280);
static_assert(offsetof(NetPageRecord, protocolLevel) == 4);
static_assert(offsetof(NetPageRecord, deviceType) == 8);
static_assert(offsetof(NetPageRecord, name) == 9);
static_assert(offsetof(NetPageRecord, ports) == 74);
static_assert(offsetof(NetPageRecord, interfaceCount) == 86);
static_assert(offsetof(NetPageRecord, interfaces) == 87);
static_assert(offsetof(NetPageRecord, hosts) == 272);
static_assert(offsetof(NetPageRecord, hosts) + 5 * sizeof(RemoteHostEntry) == 852);  // PPPoE
static_assert(offsetof(NetPageRecord, pppoeAddress) == 968);
static_assert(offsetof(NetPageRecord, ddns) == 984);
static_assert(offsetof(NetPageRecord, ddnsHostName) == 1100);
static_assert(offsetof(NetPageRecord, dns) == 1164);

// Configuration 18.
struct TransferStrategyRecord {
  uint32_t reserved0;
  int32_t enable;
  int32_t mode;  // 0 quality first, 1 fluency first, 2 auto
};
static_assert(sizeof(TransferStrategyRecord) == 12);

// Configuration 19.
struct HighSpeedRecord {
  uint32_t reserved0;
  int32_t enable;
};
static_assert(sizeof(HighSpeedRecord) == 8);

// Configuration 28 (the host's record of that number, not the login road's block).
struct DnsRecord {
  char primary[16];
  char secondary[16];
  uint8_t rest[256];
};
static_assert(sizeof(DnsRecord) == 288);

// Configuration 49: the download rate limit in kbit/s (0: none).
struct DownloadRateRecord {
  int32_t rate;
};
static_assert(sizeof(DownloadRateRecord) == 4);

// Configuration 74: the long device name.
struct LongNameRecord {
  char name[64];
  uint8_t rest[192];
};
static_assert(sizeof(LongNameRecord) == 256);

// Configuration 27.
struct MailRecord {
  char server[256];
  char server2[256];
  uint16_t port;
  uint16_t port2;
  uint8_t reserved516[2];
  char sender[128];
  char user[64];
  char password[64];
  char receivers[3][128];
  char subject[64];
  uint8_t enable;
  uint8_t ssl;
  uint16_t intervalSec;
  uint8_t anonymous;
  uint8_t attachment;
  uint8_t rest[154];
};
static_assert(sizeof(MailRecord) == 1382);
static_assert(offsetof(MailRecord, port) == 512);
static_assert(offsetof(MailRecord, sender) == 518);
static_assert(offsetof(MailRecord, user) == 646);
static_assert(offsetof(MailRecord, password) == 710);
static_assert(offsetof(MailRecord, receivers) == 774);
static_assert(offsetof(MailRecord, subject) == 1158);
static_assert(offsetof(MailRecord, enable) == 1222);
static_assert(offsetof(MailRecord, intervalSec) == 1224);
static_assert(offsetof(MailRecord, anonymous) == 1226);
static_assert(offsetof(MailRecord, attachment) == 1227);

// Configuration 85 ("HealthMail").
struct HealthMailRecord {
  int32_t intervalMinutes;
  uint32_t enable;
};
static_assert(sizeof(HealthMailRecord) == 8);

// The answer of a mail test (configuration 460, read directly): 1 failed, else succeeded.
struct MailTestRecord {
  uint32_t result;
  uint8_t rest[32];
};
static_assert(sizeof(MailTestRecord) == 36);

#pragma pack(pop)

}  // namespace tavix::devproto::net
