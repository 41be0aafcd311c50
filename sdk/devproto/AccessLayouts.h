/*
 * Gives each platform type a struct that matches its record byte for byte, so a buffer can be read
 * or filled through named fields. Packing removes padding, which puts every field at the sum of
 * the sizes before it, and the assertions stop the build when an edit moves a checked field or
 * changes a record's length. Reserved fields with a number carry their own byte offset in the name
 * and hold the later fields in place. The numeric fields match the wire directly only on a
 * little-endian machine. The constants at the end give the type numbers and the few parts of the
 * dial-up record that are needed.
 */
#pragma once
// Layouts of the platform access records (configuration 16 with the platform type as the
// channel; on the wire extended configuration 190, type 10 as configuration 16 itself),
// shared by the configuration pages and the simulator. Packed, little-endian; texts are
// zero-padded fields; addresses are four octets (first octet first) or dotted text.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::access {

#pragma pack(push, 1)

// Two blocks in one record, each with its own enable flag, address and port: the first runs to
// byte 108, and after 16 reserved bytes the second starts with acsEnable at 124.
struct AcsRecord {  // type 3
  uint32_t enable;
  // Sixteen bytes hold the longest dotted address, 15 characters, with its closing zero.
  char regIp[16];
  uint16_t regPort;
  char user[32];
  char password[32];
  char puid[20];
  uint8_t monitorTransport;   // 0 TCP, 1 UDP
  uint8_t playbackTransport;  // 0 TCP, 1 UDP
  uint8_t reserved108[16];
  uint32_t acsEnable;
  uint32_t timeZone;
  char trIp[16];
  uint16_t trPort;
  uint16_t localPort;
  char acsUrl[64];
  char acsUser[16];
  char acsPassword[16];
  char localUser[16];
  char localPassword[16];
  uint8_t reserved280[20];
};
// The size check catches a field added or resized, the offset checks a shift that leaves the total
// unchanged. Neither notices two neighbours of equal size being swapped.
static_assert(sizeof(AcsRecord) == 300);
static_assert(offsetof(AcsRecord, regPort) == 20 && offsetof(AcsRecord, puid) == 86);
static_assert(offsetof(AcsRecord, acsEnable) == 124 && offsetof(AcsRecord, trPort) == 148);
static_assert(offsetof(AcsRecord, acsUrl) == 152 && offsetof(AcsRecord, localPassword) == 264);

// Opens with three groups of enable, port and address, 24 bytes each, at 0, 24 and 48; puid
// follows at 72. Ports take 32 bits here but 16 in AcsRecord, so port code cannot be shared by
// copying bytes.
struct NetDnsRecord {  // type 5
  uint32_t funcEnable;
  uint32_t serverPort;
  char serverIp[16];
  uint32_t netEnable;
  uint32_t netPort;
  char netIp[16];
  uint32_t dnsEnable;
  uint32_t dnsPort;
  char dnsIp[16];
  char puid[36];
  char password[36];
  uint32_t natEnable;
  uint8_t reserved148[32];
};
static_assert(sizeof(NetDnsRecord) == 180);
static_assert(offsetof(NetDnsRecord, netEnable) == 24 && offsetof(NetDnsRecord, dnsIp) == 56);
static_assert(offsetof(NetDnsRecord, password) == 108 && offsetof(NetDnsRecord, natEnable) == 144);

struct UplinkRecord {  // type 6
  // The flag is 16 bits wide here; writing 32 would overwrite maxConnect.
  uint16_t funcEnable;
  uint16_t maxConnect;
  uint8_t serverIp[4];
  uint16_t serverPort;
  uint8_t reserved10[2];
  char user[24];
  char password[32];
  char deviceId[32];
  uint16_t listenPort;
  uint16_t ftpPort;
  uint32_t bandwidthKbit;
  uint8_t reserved108[64];
};
static_assert(sizeof(UplinkRecord) == 172);
static_assert(offsetof(UplinkRecord, user) == 12 && offsetof(UplinkRecord, deviceId) == 68);
static_assert(offsetof(UplinkRecord, listenPort) == 100 && offsetof(UplinkRecord, bandwidthKbit) == 104);

// Mixes both forms of address data: a 64-byte name as text and the address as four octets. The
// four 32-bit fields from anonymous at 204 put deviceId at 204 + 16 = 220.
struct GatewayRecord {  // type 7
  uint32_t enable;
  char serverName[64];
  uint8_t serverIp[4];
  uint32_t serverPort;
  char user[64];
  char password[64];
  uint32_t anonymous;
  uint32_t localPort;
  uint32_t rtspPort;
  uint32_t ftpPort;
  char deviceId[32];
};
static_assert(sizeof(GatewayRecord) == 252);
static_assert(offsetof(GatewayRecord, serverIp) == 68 && offsetof(GatewayRecord, user) == 76);
static_assert(offsetof(GatewayRecord, anonymous) == 204 && offsetof(GatewayRecord, deviceId) == 220);

// Has no enable field, unlike the records before it. The four texts take 16 + 3 * 32 = 112 bytes,
// where the ports begin.
struct SipIdRecord {  // type 8
  char serverIp[16];
  char serverId[32];
  char deviceId[32];
  char deviceName[32];
  uint16_t sipPort;
  uint16_t rtspPort;
  uint16_t ftpPort;
  uint8_t reserved118[6];
};
static_assert(sizeof(SipIdRecord) == 124);
static_assert(offsetof(SipIdRecord, deviceName) == 80 && offsetof(SipIdRecord, sipPort) == 112);

// As long as UplinkRecord, 172 bytes, so a record's length does not tell its type; the type number
// has to travel with the buffer.
struct FrontDeviceRecord {  // type 9
  uint32_t funcEnable;
  int32_t companyId;
  char serverIp[16];
  uint32_t serverPort;
  char fdId[20];
  char fdName[68];
  char fdPassword[20];
  uint8_t reserved136[36];
};
static_assert(sizeof(FrontDeviceRecord) == 172);
static_assert(offsetof(FrontDeviceRecord, fdId) == 28 && offsetof(FrontDeviceRecord, fdName) == 48);
static_assert(offsetof(FrontDeviceRecord, fdPassword) == 116);

struct DeviceNameRecord {  // type 10
  uint8_t reserved0[4];
  uint16_t serverPort;
  // The address field is 32 bytes here, not 16, and starts at the unaligned offset 6.
  char serverIp[32];
  char deviceName[32];
  char user[32];
  // Fifty bytes, an unusual width that brings the record to 102 + 50 = 152.
  char password[50];
};
static_assert(sizeof(DeviceNameRecord) == 152);
static_assert(offsetof(DeviceNameRecord, serverIp) == 6 && offsetof(DeviceNameRecord, deviceName) == 38);
static_assert(offsetof(DeviceNameRecord, user) == 70 && offsetof(DeviceNameRecord, password) == 102);

// Part of the layout: 16 entries of 36 bytes fill 576 bytes, from 60 up to user at 636. Another
// count would move everything after the array.
inline constexpr size_t kChannelIdEntries = 16;
struct ChannelIdEntry {
  uint8_t enable;
  uint8_t reserved1[3];
  char channelId[32];
};
static_assert(sizeof(ChannelIdEntry) == 36);

struct ChannelIdRecord {  // type 11
  uint8_t funcEnable;
  uint8_t aliveEnable;
  // The two flags before it are single bytes, which puts this 16-bit field at offset 2.
  uint16_t aliveInterval;
  uint8_t cmsIp[4];
  uint16_t cmsPort;
  uint8_t reserved10[2];
  char regPassword[16];
  char deviceId[32];
  ChannelIdEntry channels[kChannelIdEntries];
  char user[32];
  char password[32];
  uint8_t reserved700[512];
};
static_assert(sizeof(ChannelIdRecord) == 1212);
static_assert(offsetof(ChannelIdRecord, regPassword) == 12 && offsetof(ChannelIdRecord, channels) == 60);
static_assert(offsetof(ChannelIdRecord, user) == 636 && offsetof(ChannelIdRecord, password) == 668);

struct DeviceNumberRecord {  // type 13
  uint32_t enable;
  // These two bytes put serverPort at 6 and serverIp at 8.
  uint8_t reserved4[2];
  uint16_t serverPort;
  char serverIp[16];
  char deviceNumber[32];
  uint8_t reserved56[64];
};
static_assert(sizeof(DeviceNumberRecord) == 120);
static_assert(offsetof(DeviceNumberRecord, serverIp) == 8 && offsetof(DeviceNumberRecord, deviceNumber) == 24);

// Also fixed by the layout: 22 entries of 8 bytes take 176, from 76 to 252, and four reserved
// bytes complete the 256.
inline constexpr size_t kAudioEntries = 22;
struct AudioEntry {  // list positions
  uint8_t encoding;
  uint8_t sampleRate;
  uint8_t sampleBits;
  uint8_t bitRate;
  uint8_t reserved4[4];
};
static_assert(sizeof(AudioEntry) == 8);

struct AudioChannelRecord {  // type 30
  uint32_t enable;
  uint8_t serverIp[4];
  uint32_t serverPort;
  uint32_t deviceNumber;
  char user[32];
  char password[16];
  uint32_t interval;
  uint32_t initiative;
  uint32_t reserve;
  AudioEntry channels[kAudioEntries];
  uint8_t reserved252[4];
};
static_assert(sizeof(AudioChannelRecord) == 256);
static_assert(offsetof(AudioChannelRecord, password) == 48 && offsetof(AudioChannelRecord, interval) == 64);
static_assert(offsetof(AudioChannelRecord, channels) == 76);

// The used fields end at 4 + 64 + 16 + 4 + 4 = 92; the remaining 256 bytes are reserved.
struct UploadRecord {  // type 39
  uint32_t enable;
  char deviceId[64];
  char csIp[16];
  uint32_t csPort;
  uint32_t uploadInterval;
  uint8_t reserved92[256];
};
static_assert(sizeof(UploadRecord) == 348);
static_assert(offsetof(UploadRecord, csIp) == 68 && offsetof(UploadRecord, uploadInterval) == 88);

// user and password differ in length, 32 and 64 bytes, so each needs its own limit when text is
// copied in.
struct PuidRecord {  // type 40
  uint32_t enable;
  uint8_t serverIp[4];
  uint32_t serverPort;
  char puid[64];
  char user[32];
  char password[64];
  uint8_t reserved172[64];
};
static_assert(sizeof(PuidRecord) == 236);
static_assert(offsetof(PuidRecord, puid) == 12 && offsetof(PuidRecord, password) == 108);

// initialServer has 128 bytes, from 36 to 164, so it can take text longer than a dotted address.
struct InitialServerRecord {  // type 44
  uint32_t enable;
  char accessPassword[32];
  char initialServer[128];
  uint32_t initialPort;
  char deviceId[64];
  uint32_t debugInfo;
  uint32_t reserve;
};
static_assert(sizeof(InitialServerRecord) == 240);
static_assert(offsetof(InitialServerRecord, initialPort) == 164 && offsetof(InitialServerRecord, debugInfo) == 232);

// The identity texts have different widths, 20, 20, 12, 12 and 32 bytes, and run without gaps from
// 8 to 104.
struct MobileIdRecord {  // type 45
  uint32_t enable;
  uint32_t connectType;  // 0 long, 1 short
  char mdn[20];
  char imsi[20];
  char uimId[12];
  char esn[12];
  char puNumber[32];
  uint8_t reserved104[180];
};
static_assert(sizeof(MobileIdRecord) == 284);
static_assert(offsetof(MobileIdRecord, imsi) == 28 && offsetof(MobileIdRecord, esn) == 60);
static_assert(offsetof(MobileIdRecord, puNumber) == 72);

#pragma pack(pop)

// The wireless dial-up record (configuration 36, device-wide) as the ACS page reads it:
// the supported network kinds, a bit each, as 32 bits at 8.
inline constexpr uint16_t kDialupConfig = 36;
inline constexpr size_t kDialupSize = 1092;
// A byte offset into the raw record; reading the 32 bits there needs at least 12 bytes of it.
inline constexpr size_t kDialupNetworksAt = 8;
// Masks to test one by one, since several can be set: 0x0C means WCDMA and CDMA 1x without EVDO,
// whose mask is 0x20.
inline constexpr uint32_t kNetworkWcdma = 1u << 2;
inline constexpr uint32_t kNetworkCdma1x = 1u << 3;
inline constexpr uint32_t kNetworkEvdo = 1u << 5;

// The platform types these records belong to.
inline constexpr int kAcsType = 3;
// The numbers have gaps, for example at 4 and 12, so they cannot serve as indexes into a dense
// table.
inline constexpr int kNetDnsType = 5;
inline constexpr int kUplinkType = 6;
inline constexpr int kGatewayType = 7;
inline constexpr int kSipIdType = 8;
inline constexpr int kFrontDeviceType = 9;
inline constexpr int kDeviceNameType = 10;
inline constexpr int kChannelIdType = 11;
inline constexpr int kDeviceNumberType = 13;
inline constexpr int kAudioChannelType = 30;
inline constexpr int kUploadType = 39;
inline constexpr int kPuidType = 40;
inline constexpr int kInitialServerType = 44;
inline constexpr int kMobileIdType = 45;

}  // namespace tavix::devproto::access
