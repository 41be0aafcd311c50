#pragma once
// Platform access records of the registration family, as the device keeps them under
// configuration 16 with the platform type as the channel (extended 190 on the wire):
// little-endian integers, 8-bit texts zero-padded in fixed fields (a text that fills its
// field has no terminator), addresses as dotted text, four octets or a network-order word.
// `rest` and `pad` bytes are the device's: clients send them back as read. The two text
// blocks of the family (types 31 and 33) are key:value lines of 4096 bytes.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::registration {

inline constexpr int kEntryChannels = 16;  // channels a per-channel record holds
inline constexpr int kServerSlots = 5;     // servers of the server list record
inline constexpr size_t kTextBlockSize = 4096;

#pragma pack(push, 1)

// Type 50: fixed PUID access.
struct FixedPuidRecord {
  uint32_t enable;
  char server[128];  // dotted text
  uint32_t port;
  char puid[32];
  uint8_t rest[128];
};
static_assert(sizeof(FixedPuidRecord) == 296);
static_assert(offsetof(FixedPuidRecord, port) == 132 && offsetof(FixedPuidRecord, puid) == 136);

// Type 48: GPS interval access.
struct GpsIntervalRecord {
  uint32_t enable;
  char deviceId[128];
  char server[128];  // dotted text
  uint32_t port;
  char password[128];
  uint32_t gpsInterval;
  char state[128];
  uint8_t rest[128];
};
static_assert(sizeof(GpsIntervalRecord) == 652);
static_assert(offsetof(GpsIntervalRecord, server) == 132 && offsetof(GpsIntervalRecord, port) == 260 &&
              offsetof(GpsIntervalRecord, gpsInterval) == 392 && offsetof(GpsIntervalRecord, state) == 396);

// Type 42: camera ID access.
struct CameraIdRecord {
  uint32_t enable;
  uint32_t companyId;
  char server[128];  // a name or an address
  uint32_t port;
  char cameraId[64];
  uint8_t rest[256];
};
static_assert(sizeof(CameraIdRecord) == 460);
static_assert(offsetof(CameraIdRecord, port) == 136 && offsetof(CameraIdRecord, cameraId) == 140 &&
              offsetof(CameraIdRecord, rest) == 204);

// Type 41: auto register access.
struct AutoRegisterRecord {
  uint32_t enable;
  char deviceName[128];
  char server[128];  // dotted text
  uint32_t serverPort;
  char puid[32];     // 16 characters
  uint32_t ipcPort;
  char password[16];
  uint32_t heartbeat;
  char serverName[128];
  char ipcAddress[128];  // dotted text
};
static_assert(sizeof(AutoRegisterRecord) == 576);
static_assert(offsetof(AutoRegisterRecord, serverPort) == 260 && offsetof(AutoRegisterRecord, puid) == 264 &&
              offsetof(AutoRegisterRecord, ipcPort) == 296 && offsetof(AutoRegisterRecord, password) == 300 &&
              offsetof(AutoRegisterRecord, heartbeat) == 316 && offsetof(AutoRegisterRecord, serverName) == 320 &&
              offsetof(AutoRegisterRecord, ipcAddress) == 448);

// Type 51: encoder serial access.
struct EncoderSerialRecord {
  char serial[48];  // decimal digits
  char title[16];
  char user[32];
  char password[32];
  uint8_t rest[128];
};
static_assert(sizeof(EncoderSerialRecord) == 256);
static_assert(offsetof(EncoderSerialRecord, title) == 48 && offsetof(EncoderSerialRecord, user) == 64 &&
              offsetof(EncoderSerialRecord, password) == 96);

// Type 14: NAT address access.
struct NatAddressRecord {
  uint16_t enable;
  uint16_t useCdma;
  uint16_t useSendCard;
  uint16_t mainPort;
  uint16_t subPort;
  uint16_t localPort;
  uint16_t natPort;
  char mainServer[16];  // dotted texts
  char subServer[16];
  char local[16];
  char nat[16];
  uint16_t cdmaPort;
  uint8_t rest[32];
};
static_assert(sizeof(NatAddressRecord) == 112);
static_assert(offsetof(NatAddressRecord, mainServer) == 14 && offsetof(NatAddressRecord, nat) == 62 &&
              offsetof(NatAddressRecord, cdmaPort) == 78);

// Type 15: net login access.
struct NetLoginRecord {
  uint32_t enable;
  uint8_t server[4];  // network order: the first part first
  uint32_t serverPort;
  uint8_t net[4];
  uint32_t netPort;
  char user[24];
  char password[32];
};
static_assert(sizeof(NetLoginRecord) == 76);
static_assert(offsetof(NetLoginRecord, server) == 4 && offsetof(NetLoginRecord, net) == 12 &&
              offsetof(NetLoginRecord, user) == 20 && offsetof(NetLoginRecord, password) == 44);

// Type 12: management address access.
struct ManageAddressRecord {
  uint32_t enable;
  char deviceName[32];
  uint8_t manage[4];  // four octets, the first part first
  uint16_t port;
  uint8_t rest[258];
};
static_assert(sizeof(ManageAddressRecord) == 300);
static_assert(offsetof(ManageAddressRecord, manage) == 36 && offsetof(ManageAddressRecord, port) == 40);

// Type 49: sequence numbers by channel.
struct SequenceNumRecord {
  uint32_t serverPort;
  char server[16];  // dotted text
  char sequence[kEntryChannels][24];
  uint8_t state[kEntryChannels];  // 1 registered
  uint8_t rest[128];
};
static_assert(sizeof(SequenceNumRecord) == 548);
static_assert(offsetof(SequenceNumRecord, sequence) == 20 && offsetof(SequenceNumRecord, state) == 404 &&
              offsetof(SequenceNumRecord, rest) == 420);

// Type 47: server list.
struct ServerListRecord {
  uint32_t enable;
  char servers[kServerSlots][128];  // dotted texts
  uint32_t cmsPorts[kServerSlots];
  uint32_t heartbeat;  // 10..1800
  uint32_t alarmReport;
  uint8_t rest[1024];
};
static_assert(sizeof(ServerListRecord) == 1696);
static_assert(offsetof(ServerListRecord, cmsPorts) == 644 && offsetof(ServerListRecord, heartbeat) == 664 &&
              offsetof(ServerListRecord, alarmReport) == 668);

// Type 2: device ID and UA by channel.
struct ChannelUaRecord {
  uint16_t enable;
  uint16_t protocol;  // 0 UDP, 1 TCP
  uint16_t companyId;
  uint16_t port;
  char server[16];  // dotted text
  char deviceIds[kEntryChannels][24];
  char uas[kEntryChannels][16];
  int8_t state[kEntryChannels];  // 1 registered
  uint8_t rest[48];
};
static_assert(sizeof(ChannelUaRecord) == 728);
static_assert(offsetof(ChannelUaRecord, server) == 8 && offsetof(ChannelUaRecord, deviceIds) == 24 &&
              offsetof(ChannelUaRecord, uas) == 408 && offsetof(ChannelUaRecord, state) == 664);

// Type 4 (and the first 740 bytes of type 36): the registration servers.
struct RegisterServerRecord {
  uint16_t companyId;
  uint8_t pad2[2];
  char deviceNo[32];
  char deviceName[32];
  char vapPath[32];
  uint16_t tcpPort;
  uint16_t udpPort;
  uint8_t csEnable;
  uint8_t pad105[3];
  char csIp[64];
  uint16_t csPort;
  uint8_t pad174[2];
  uint8_t aliveEnable;
  uint8_t pad177[3];
  char aliveIp[64];
  uint16_t alivePort;
  uint8_t pad246[2];
  uint32_t aliveInterval;
  uint8_t regEnable;
  uint8_t pad253[3];
  char regIp[64];
  uint16_t regPort;
  uint8_t pad322[2];
  uint32_t regTime;
  char authIp[64];
  uint16_t authPort;
  uint8_t pad394[2];
  char authName[32];
  char authPassword[36];
  char acsIp[64];
  uint16_t acsPort;
  uint8_t pad530[2];
  char acsUser[32];
  char acsPassword[36];
  uint8_t update;
  uint8_t pad601[3];
  uint32_t updateInterval;
  char gps[64];
  char position[32];
  char connPass[36];
};
static_assert(sizeof(RegisterServerRecord) == 740);
static_assert(offsetof(RegisterServerRecord, tcpPort) == 100 && offsetof(RegisterServerRecord, csIp) == 108 &&
              offsetof(RegisterServerRecord, csPort) == 172 && offsetof(RegisterServerRecord, aliveIp) == 180 &&
              offsetof(RegisterServerRecord, aliveInterval) == 248 && offsetof(RegisterServerRecord, regIp) == 256 &&
              offsetof(RegisterServerRecord, regTime) == 324 && offsetof(RegisterServerRecord, authIp) == 328 &&
              offsetof(RegisterServerRecord, authName) == 396 && offsetof(RegisterServerRecord, acsIp) == 464 &&
              offsetof(RegisterServerRecord, acsUser) == 532 && offsetof(RegisterServerRecord, update) == 600 &&
              offsetof(RegisterServerRecord, gps) == 608 && offsetof(RegisterServerRecord, connPass) == 704);

// Type 36: the registration servers with a register mode and a setup server.
struct RegisterModeRecord {
  RegisterServerRecord servers;
  uint32_t mode;  // 0 static, 1 dynamic, 2 initialisation
  char setupIp[64];
  uint32_t setupPort;  // 0..65536
  char workOrder[64];
  char qrsIp[64];
  uint16_t qrsPort;
  uint8_t pad942[2];
  char qrsPath[32];
};
static_assert(sizeof(RegisterModeRecord) == 976);
static_assert(offsetof(RegisterModeRecord, mode) == 740 && offsetof(RegisterModeRecord, setupPort) == 808 &&
              offsetof(RegisterModeRecord, qrsIp) == 876 && offsetof(RegisterModeRecord, qrsPort) == 940 &&
              offsetof(RegisterModeRecord, qrsPath) == 944);

// Type 53: CPE gateway access.
struct CpeGatewayRecord {
  uint32_t enable;
  char gateway[16];  // dotted text
  char uaDomain[128];
  char regUser[32];
  char regPassword[32];
  uint16_t gatewayPort;
  uint16_t sipPort;
  uint16_t rtspPort;
  uint16_t monitor;  // 0 TCP, 1 UDP, 2 both
  uint16_t playback;
  uint16_t talk;
  uint32_t maxConnections;  // 0..16
  uint32_t acsEnable;
  uint32_t timeZone;  // 0..24
  char trServer[16];  // dotted text
  uint16_t trPort;
  uint16_t localPort;
  char acsUrl[128];
  char acsUser[32];
  char acsPassword[32];
  char localUser[32];
  char localPassword[32];
  char cpeId[32];
  uint8_t rest[1024];
};
static_assert(sizeof(CpeGatewayRecord) == 1568);
static_assert(offsetof(CpeGatewayRecord, gatewayPort) == 212 && offsetof(CpeGatewayRecord, maxConnections) == 224 &&
              offsetof(CpeGatewayRecord, trServer) == 236 && offsetof(CpeGatewayRecord, trPort) == 252 &&
              offsetof(CpeGatewayRecord, acsUrl) == 256 && offsetof(CpeGatewayRecord, cpeId) == 512 &&
              offsetof(CpeGatewayRecord, rest) == 544);

#pragma pack(pop)

}  // namespace tavix::devproto::registration
