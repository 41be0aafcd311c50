/*
 * Builds the default platform access records of a simulated device and stores the ones its config
 * store lacks. AccessPageDefault picks a builder by platform type: a fixed record starts out
 * filled with a marker byte, has its fields set and is turned into bytes, while a text block is a
 * literal that is zero-padded or left at its own length. PutAccessPageRecords walks a list of
 * types that has to stay in step with the cases of that switch, then adds the dial-up record,
 * which lives under a configuration of its own. Nothing is remembered between calls; values are
 * constants or come from the device profile.
 */
#include "sim/devsim/AccessPageRecords.h"

#include <cstring>
#include <string>

#include "sdk/devproto/AccessLayouts.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/WireText.h"
#include "sdk/devproto/WirelessRecords.h"
#include "sim/devsim/RecordDefaultParts.h"
#include "sim/devsim/WirelessPageRecords.h"

namespace tavix::devsim {

namespace {

namespace access = devproto::access;

// Non-zero on purpose of telling bytes apart: one that no builder set differs from one that was
// set to 0.
constexpr uint8_t kUnnamed = 0xA5;

// Starting point of the fixed records. A builder has to assign every field that should hold a
// valid value, zeros included: a uint32_t it forgets reads 0xA5A5A5A5. The memset also covers
// padding, and needs a Record that is plain data.
template <typename Record>
Record Unnamed() {
  Record record;
  std::memset(&record, kUnnamed, sizeof record);
  return record;
}

// N is deduced from the array, so the bound follows the layout when a field changes its length. A
// plain pointer does not compile here.
template <size_t N>
void FixedText(char (&field)[N], const std::string& text) {
  devproto::WriteFixedText(reinterpret_cast<uint8_t*>(field), N, text);
}

void Octets(uint8_t (&field)[4], uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  field[0] = a;
  field[1] = b;
  field[2] = c;
  field[3] = d;
}

// A text block: the text, then zeros up to the size (0: the text alone).
std::vector<uint8_t> Block(const std::string& text, size_t size) {
  std::vector<uint8_t> block(text.begin(), text.end());
  // Only ever grows the block: a text longer than size is kept whole, not cut. The 54 characters
  // of type 26 with size 1024 get 970 zeros; with size 0 not even a terminating zero is added.
  if (size > block.size()) block.resize(size, 0);
  return block;
}

std::vector<uint8_t> Acs(const DeviceProfile& profile) {
  auto r = Unnamed<access::AcsRecord>();
  r.enable = 1;
  FixedText(r.regIp, "127.0.0.1");
  r.regPort = 5060;
  FixedText(r.user, "acs");
  FixedText(r.password, "acs123");
  // At most 18 characters. A serial shorter than 16 is taken whole, and an empty one leaves just
  // "PU", since substr from position 0 does not throw.
  FixedText(r.puid, "PU" + profile.serial.substr(0, 16));
  r.monitorTransport = 0;
  r.playbackTransport = 1;
  r.acsEnable = 0;
  r.timeZone = 8;
  FixedText(r.trIp, "127.0.0.2");
  r.trPort = 6000;
  r.localPort = 7000;
  FixedText(r.acsUrl, "http://127.0.0.1:7547/acs");
  FixedText(r.acsUser, "cpe");
  FixedText(r.acsPassword, "cpe123");
  FixedText(r.localUser, "local");
  FixedText(r.localPassword, "local123");
  return Bytes(r);
}

std::vector<uint8_t> NetDns() {
  auto r = Unnamed<access::NetDnsRecord>();
  r.funcEnable = 1;
  r.serverPort = 8000;
  FixedText(r.serverIp, "127.0.0.1");
  r.netEnable = 1;
  r.netPort = 8001;
  FixedText(r.netIp, "127.0.0.2");
  r.dnsEnable = 0;
  r.dnsPort = 53;
  FixedText(r.dnsIp, "127.0.0.53");
  FixedText(r.puid, "10000001");
  FixedText(r.password, "dns123");
  r.natEnable = 0;
  return Bytes(r);
}

std::vector<uint8_t> Uplink() {
  auto r = Unnamed<access::UplinkRecord>();
  r.funcEnable = 1;
  r.maxConnect = 4;
  Octets(r.serverIp, 127, 0, 0, 1);
  r.serverPort = 9000;
  FixedText(r.user, "uplink");
  FixedText(r.password, "uplink123");
  FixedText(r.deviceId, "20000001");
  r.listenPort = 9001;
  r.ftpPort = 21;
  r.bandwidthKbit = 512;
  return Bytes(r);
}

// The device id is the profile's serial, so devices with different serials get different gateway
// records; the server side is the same for all.
std::vector<uint8_t> Gateway(const DeviceProfile& profile) {
  auto r = Unnamed<access::GatewayRecord>();
  r.enable = 1;
  FixedText(r.serverName, "gateway.local");
  Octets(r.serverIp, 127, 0, 0, 1);
  r.serverPort = 5000;
  FixedText(r.user, "gateway");
  FixedText(r.password, "gateway123");
  r.anonymous = 0;
  r.localPort = 5001;
  r.rtspPort = 554;
  r.ftpPort = 21;
  FixedText(r.deviceId, profile.serial);
  return Bytes(r);
}

std::vector<uint8_t> SipId(const DeviceProfile& profile) {
  auto r = Unnamed<access::SipIdRecord>();
  FixedText(r.serverIp, "127.0.0.1");
  FixedText(r.serverId, "34020000002000000001");
  FixedText(r.deviceId, "34020000001320000001");
  FixedText(r.deviceName, profile.name);
  r.sipPort = 5060;
  r.rtspPort = 554;
  r.ftpPort = 21;
  return Bytes(r);
}

std::vector<uint8_t> FrontDevice(const DeviceProfile& profile) {
  auto r = Unnamed<access::FrontDeviceRecord>();
  r.funcEnable = 1;
  r.companyId = 12;
  FixedText(r.serverIp, "127.0.0.1");
  r.serverPort = 7660;
  FixedText(r.fdId, "3000001");
  FixedText(r.fdName, profile.name);
  FixedText(r.fdPassword, "fd123");
  return Bytes(r);
}

std::vector<uint8_t> DeviceName(const DeviceProfile& profile) {
  auto r = Unnamed<access::DeviceNameRecord>();
  r.serverPort = 6060;
  FixedText(r.serverIp, "127.0.0.1");
  FixedText(r.deviceName, profile.name);
  FixedText(r.user, "admin");
  FixedText(r.password, "name123");
  return Bytes(r);
}

std::vector<uint8_t> ChannelId(const DeviceProfile& profile) {
  auto r = Unnamed<access::ChannelIdRecord>();
  r.funcEnable = 1;
  r.aliveEnable = 1;
  r.aliveInterval = 30;
  Octets(r.cmsIp, 127, 0, 0, 1);
  r.cmsPort = 7000;
  FixedText(r.regPassword, "reg123");
  FixedText(r.deviceId, "40000001");
  // Every entry is written, also those past the device's channels, as they would otherwise keep
  // the fill bytes. With 4 channels, entries 0 to 3 are enabled and the rest carry an id but are
  // off. Ids run from 40000001; from the tenth entry on they are one character longer (400000010).
  for (size_t i = 0; i < access::kChannelIdEntries; ++i) {
    r.channels[i].enable = i < profile.channels ? 1 : 0;
    FixedText(r.channels[i].channelId, "4000000" + std::to_string(i + 1));
  }
  FixedText(r.user, "cms");
  FixedText(r.password, "cms123");
  return Bytes(r);
}

std::vector<uint8_t> DeviceNumber() {
  auto r = Unnamed<access::DeviceNumberRecord>();
  r.enable = 1;
  r.serverPort = 6100;
  FixedText(r.serverIp, "127.0.0.1");
  FixedText(r.deviceNumber, "50000001");
  return Bytes(r);
}

std::vector<uint8_t> AudioChannel() {
  auto r = Unnamed<access::AudioChannelRecord>();
  r.enable = 1;
  Octets(r.serverIp, 127, 0, 0, 1);
  r.serverPort = 6200;
  r.deviceNumber = 60000001;
  FixedText(r.user, "audio");
  FixedText(r.password, "audio123");
  r.interval = 60;
  r.initiative = 1;
  r.reserve = 0;
  // The reference matters: the loop writes into the record itself. All entries get the same
  // format, whatever the number of channels of the device.
  for (access::AudioEntry& entry : r.channels) {
    entry.encoding = 11;  // G711_ALAW
    entry.sampleRate = 0;
    entry.sampleBits = 1;
    entry.bitRate = 0;
  }
  return Bytes(r);
}

std::vector<uint8_t> Upload(const DeviceProfile& profile) {
  auto r = Unnamed<access::UploadRecord>();
  r.enable = 1;
  FixedText(r.deviceId, profile.serial);
  FixedText(r.csIp, "127.0.0.1");
  r.csPort = 9639;
  r.uploadInterval = 30;
  return Bytes(r);
}

std::vector<uint8_t> Puid() {
  auto r = Unnamed<access::PuidRecord>();
  r.enable = 1;
  Octets(r.serverIp, 127, 0, 0, 1);
  r.serverPort = 6300;
  FixedText(r.puid, "70000001");
  FixedText(r.user, "puid");
  FixedText(r.password, "puid123");
  return Bytes(r);
}

std::vector<uint8_t> InitialServer() {
  auto r = Unnamed<access::InitialServerRecord>();
  r.enable = 1;
  FixedText(r.accessPassword, "access123");
  FixedText(r.initialServer, "127.0.0.1");
  r.initialPort = 6400;
  FixedText(r.deviceId, "80000001");
  r.debugInfo = 0;
  r.reserve = 0;
  return Bytes(r);
}

std::vector<uint8_t> MobileId() {
  auto r = Unnamed<access::MobileIdRecord>();
  r.enable = 1;
  r.connectType = 1;
  FixedText(r.mdn, "13300000001");
  FixedText(r.imsi, "460030000000001");
  FixedText(r.uimId, "8A000001");
  FixedText(r.esn, "8B000001");
  FixedText(r.puNumber, "90000001");
  return Bytes(r);
}

// The wireless dial-up record: TD-SCDMA, CDMA 1x and EVDO offered (bits 1, 3 and 5), with
// the settings of the CDMA/GPRS page.
std::vector<uint8_t> Dialup() {
  // Ties the size used for the access pages to the wireless record that DialupDefault describes.
  // If one layout changes without the other, the build stops here.
  static_assert(access::kDialupSize == sizeof(devproto::wireless::DialRecord));
  return DialupDefault();
}

}  // namespace

// Makes a fresh record on each call and does not touch the store, so it can also serve to restore
// a default. The dial-up record is not reachable this way, because it has no platform type.
std::optional<std::vector<uint8_t>> AccessPageDefault(int type, const DeviceProfile& profile) {
  switch (type) {
    case access::kAcsType: return Acs(profile);
    case access::kNetDnsType: return NetDns();
    case access::kUplinkType: return Uplink();
    case access::kGatewayType: return Gateway(profile);
    case access::kSipIdType: return SipId(profile);
    case access::kFrontDeviceType: return FrontDevice(profile);
    case access::kDeviceNameType: return DeviceName(profile);
    case access::kChannelIdType: return ChannelId(profile);
    case access::kDeviceNumberType: return DeviceNumber();
    case access::kAudioChannelType: return AudioChannel();
    case access::kUploadType: return Upload(profile);
    case access::kPuidType: return Puid();
    case access::kInitialServerType: return InitialServer();
    case access::kMobileIdType: return MobileId();
    // Text blocks, keys in their writers' order.
    case 26: return Block("127.0.0.1&&5060&&127.0.0.2&&http://127.0.0.1/soap&&1&&", 1024);
    case 28:
      // The only one of these texts that closes with an empty line; keep the doubled line end when
      // adding keys.
      return Block("Enable:1\r\niCompanyId:7\r\nszDeviceId:PU0000000000001\r\nHost:127.0.0.1\r\nPort:8080\r\n"
                   "iAutoUpEnable:0\r\nszUpPath:/update\r\niUpHour:3\r\nuiDbg:0\r\nszDbgIp:127.0.0.1\r\n"
                   "iDbgPort:9999\r\niRtspPort:554\r\n\r\n",
                   2048);
    case 29:
      return Block("Enable:true\r\nServerIp:127.0.0.1\r\nSipPort:5060\r\nPuId:340200000013200001\r\n"
                   "ServerId:340200\r\nTransMode:0\r\nPlayMode:1\r\nStateCode:2\r\nPhoneNo:13300000001\r\n",
                   1024);
    case 32:
      // Size 0 gives the record the exact length of its text, as for types 34 and 38. A reader
      // must go by the record's size, not look for a terminator.
      return Block("Enable:1\r\nServerPort:7100\r\nLocalPort:7101\r\nServerIP:127.0.0.1\r\nPWD:key123\r\n"
                   "PUID:PU7100\r\nDomain:connect.local\r\n",
                   0);
    case 34:
      return Block("Enable:1\r\nServerIP:127.0.0.1\r\nServerPort:7200\r\nPUID:PU7200\r\niReportInfoPeriod:60\r\n", 0);
    case 37:
      // The serial is spliced into the text, so the length of the text varies with the profile;
      // padding to 4096 keeps the record size constant as long as the text fits.
      return Block("iEnable:1\r\nszDevID:" + profile.serial +
                       "\r\nszCenSvrDN:centre.local\r\nszCenSvrIP:127.0.0.1\r\niCenServicePort:7300\r\n"
                       "szCenSvrBakDN:backup.local\r\nszCenSvrBakIP:127.0.0.2\r\niCenServiceBakPort:7301\r\n",
                   4096);
    case 38:
      return Block("IP:127.0.0.1\r\nPort:7400\r\nUID:1\r\nReportInterval:30\r\nEnable:1\r\nnDelayTime:10\r\n"
                   "ReportAck:5\r\nGpsInterval:10\r\nMessageRenew:60\r\nMessageNew:1\r\nMessageInterval:30\r\n"
                   "MessgeFache:0\r\nVideoSwitchChannel:1\r\nDoorOpenAlarmChannel:1\r\nDoorCloseAlarmChannel:2\r\n",
                   0);
    default: return std::nullopt;
  }
}

void PutAccessPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  // Each type listed here needs a case in AccessPageDefault, because its result is dereferenced
  // below without a check. A type that has a case but is not listed never gets stored by this
  // function.
  static constexpr int kTypes[] = {3, 5, 6, 7, 8, 9, 10, 11, 13, 26, 28, 29, 30, 32, 34, 37, 38, 39, 40, 44, 45};
  const auto extended = static_cast<uint16_t>(devproto::extended::kCommandBase + devproto::extended::kPlatformRecord);
  for (int type : kTypes) {
    // The command is part of the store key. The device name record goes under configuration 16,
    // the others share the extended command and differ by type alone.
    const uint16_t command = type == access::kDeviceNameType ? kPlatformAccess : extended;
    // An existing record wins, so settings already edited survive and a second call changes
    // nothing.
    if (!store.Get(command, type)) store.Put(command, type, *AccessPageDefault(type, profile));
  }
  // Stored under the device-wide key instead of a platform type, hence outside the loop, but with
  // the same rule of filling only a gap.
  if (!store.Get(access::kDialupConfig, devproto::kDeviceWide)) {
    store.Put(access::kDialupConfig, devproto::kDeviceWide, Dialup());
  }
}

}  // namespace tavix::devsim
