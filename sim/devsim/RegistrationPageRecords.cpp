/*
 * Builds the records a simulated device starts with for one family of page settings, picked by a
 * type number. Most types fill a packed structure: Record sets every byte to a marker value and a
 * lambda then writes the named fields. Types 31 and 33 are instead composed as lines of text and
 * padded to a fixed block. PutRegistrationPageRecords walks the types and stores each result with
 * the type in the channel position, leaving a record that the store already holds untouched.
 */
#include "sim/devsim/RegistrationPageRecords.h"

#include <cstring>
#include <string>

#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/RegistrationLayouts.h"

namespace tavix::devsim {

namespace {

namespace reg = devproto::registration;

// Not zero, so bytes that no field names stand out from fields that were deliberately set to zero.
constexpr uint8_t kUnnamedFill = 0xA5;

// N is deduced from the array, so the copy is always bounded by the field itself.
template <size_t N>
void FillText(char (&field)[N], const std::string& text) {
  // Clearing first replaces the marker bytes, so a short text is followed by zeros up to the end
  // of the field.
  std::memset(field, 0, N);
  // A text of N bytes or more is cut to N and leaves no terminating zero, so a reader must be
  // bounded by the field width.
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

// A record of unnamed bytes, its named fields set by `fill`.
template <class R, class F>
std::vector<uint8_t> Record(F fill) {
  // R has to be trivially copyable, because it is filled and copied out as raw bytes.
  R record;
  // This must come before `fill`. A named field that the lambda forgets keeps the marker, for
  // example 0xA5A5 in a 16-bit port, which is why the lambdas also write their zeros explicitly.
  std::memset(&record, kUnnamedFill, sizeof record);
  fill(record);
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// Unlike a structured record, the block is zero-filled and always has the fixed size, whatever the
// length of the text.
std::vector<uint8_t> TextBlock(const std::string& text) {
  std::vector<uint8_t> block(reg::kTextBlockSize, 0);
  // Copying at most size - 1 bytes keeps the last byte zero, so even a text that is cut stays
  // terminated.
  std::memcpy(block.data(), text.data(), std::min(text.size(), block.size() - 1));
  return block;
}

// Channels count from 0 in the loops and from 1 in the texts: n = 0 gives "1".
std::string Channel(int n) { return std::to_string(n + 1); }

}  // namespace

// Type 36 calls this function again for type 4, so a change to the type 4 record also changes the
// one embedded there.
std::vector<uint8_t> RegistrationPageRecord(int type, const DeviceProfile& profile) {
  // The fallback keeps the texts built from the serial from being empty, so type 50 yields
  // "PUIDTAVIX0001" for a profile without one.
  const std::string serial = profile.serial.empty() ? std::string("TAVIX0001") : profile.serial;
  switch (type) {
    case 2:
      return Record<reg::ChannelUaRecord>([&](reg::ChannelUaRecord& r) {
        r.enable = 1;
        r.protocol = 1;
        r.companyId = 7;
        r.port = 5060;
        FillText(r.server, "127.0.0.1");
        // Every slot is written, not only those the profile has channels for, so no marker bytes
        // stay in the named arrays.
        for (int n = 0; n < reg::kEntryChannels; ++n) {
          FillText(r.deviceIds[n], "3402000000132000000" + Channel(n));
          FillText(r.uas[n], "ua" + Channel(n));
          // Only the first channel has state 1; the others get an explicit 0.
          r.state[n] = static_cast<int8_t>(n == 0 ? 1 : 0);
        }
      });
    case 4:
      return Record<reg::RegisterServerRecord>([&](reg::RegisterServerRecord& r) {
        r.companyId = 12;
        FillText(r.deviceNo, serial);
        FillText(r.deviceName, "Tavix DVR");
        FillText(r.vapPath, "/vap");
        r.tcpPort = 7000;
        r.udpPort = 7001;
        r.csEnable = 1;
        FillText(r.csIp, "127.0.0.1");
        r.csPort = 7100;
        r.aliveEnable = 1;
        FillText(r.aliveIp, "127.0.0.1");
        r.alivePort = 7200;
        r.aliveInterval = 30;
        r.regEnable = 0;
        FillText(r.regIp, "127.0.0.1");
        r.regPort = 7300;
        r.regTime = 24;
        FillText(r.authIp, "127.0.0.1");
        r.authPort = 7400;
        FillText(r.authName, "auth");
        FillText(r.authPassword, "secret");
        FillText(r.acsIp, "127.0.0.1");
        r.acsPort = 7500;
        FillText(r.acsUser, "acs");
        FillText(r.acsPassword, "secret");
        r.update = 1;
        r.updateInterval = 15;
        FillText(r.gps, "E121.5,N31.2");
        FillText(r.position, "Hall");
        FillText(r.connPass, "conn");
      });
    // The record embeds the complete type 4 record as its `servers` member, followed by fields of
    // its own.
    case 36: {
      // Built outside the lambda and captured by reference; the nested call takes the type 4
      // branch and goes no deeper.
      std::vector<uint8_t> servers = RegistrationPageRecord(4, profile);
      return Record<reg::RegisterModeRecord>([&](reg::RegisterModeRecord& r) {
        // Copies the marker bytes of the type 4 record along with its fields. The size is that of
        // the member, so the member must not be larger than the type 4 record.
        std::memcpy(&r.servers, servers.data(), sizeof r.servers);
        r.mode = 0;
        FillText(r.setupIp, "127.0.0.1");
        r.setupPort = 8000;
        FillText(r.workOrder, "WO-1");
        FillText(r.qrsIp, "127.0.0.1");
        r.qrsPort = 8100;
        FillText(r.qrsPath, "/qrs");
      });
    }
    case 12:
      return Record<reg::ManageAddressRecord>([&](reg::ManageAddressRecord& r) {
        r.enable = 1;
        FillText(r.deviceName, "Tavix DVR");
        // Here the address is four raw bytes in reading order, not a text, so FillText does not
        // apply.
        const uint8_t manage[4] = {127, 0, 0, 1};
        std::memcpy(r.manage, manage, 4);
        r.port = 9000;
      });
    case 14:
      return Record<reg::NatAddressRecord>([&](reg::NatAddressRecord& r) {
        r.enable = 1;
        r.useCdma = 0;
        r.useSendCard = 0;
        r.mainPort = 6000;
        r.subPort = 6001;
        r.localPort = 6002;
        r.natPort = 6003;
        FillText(r.mainServer, "127.0.0.1");
        FillText(r.subServer, "127.0.0.2");
        FillText(r.local, "127.0.0.3");
        FillText(r.nat, "127.0.0.4");
        r.cdmaPort = 6004;
      });
    case 15:
      return Record<reg::NetLoginRecord>([&](reg::NetLoginRecord& r) {
        r.enable = 1;
        const uint8_t server[4] = {127, 0, 0, 1};
        std::memcpy(r.server, server, 4);
        r.serverPort = 5000;
        const uint8_t net[4] = {127, 0, 0, 2};
        std::memcpy(r.net, net, 4);
        r.netPort = 5001;
        FillText(r.user, "admin");
        FillText(r.password, "secret");
      });
    case 41:
      return Record<reg::AutoRegisterRecord>([&](reg::AutoRegisterRecord& r) {
        r.enable = 1;
        FillText(r.deviceName, "Tavix DVR");
        FillText(r.server, "127.0.0.1");
        r.serverPort = 7660;
        FillText(r.puid, "0123456789ABCDEF");
        r.ipcPort = 8080;
        FillText(r.password, "secret");
        r.heartbeat = 30;
        FillText(r.serverName, "register");
        FillText(r.ipcAddress, "127.0.0.1");
      });
    case 42:
      return Record<reg::CameraIdRecord>([&](reg::CameraIdRecord& r) {
        r.enable = 1;
        r.companyId = 3;
        FillText(r.server, "platform.local");
        r.port = 5555;
        FillText(r.cameraId, "CAM-0001");
      });
    case 47:
      return Record<reg::ServerListRecord>([&](reg::ServerListRecord& r) {
        r.enable = 1;
        for (int n = 0; n < reg::kServerSlots; ++n) {
          // The first two slots are used and the rest are cleared with an empty text. Slot 1 gets
          // port 9101, slot 2 an empty address and port 0; skipping the unused slots would leave
          // marker bytes in them.
          FillText(r.servers[n], n < 2 ? "127.0.0." + Channel(n) : std::string());
          r.cmsPorts[n] = n < 2 ? 9100 + static_cast<uint32_t>(n) : 0;
        }
        r.heartbeat = 60;
        r.alarmReport = 1;
      });
    case 48:
      return Record<reg::GpsIntervalRecord>([&](reg::GpsIntervalRecord& r) {
        r.enable = 1;
        FillText(r.deviceId, serial);
        FillText(r.server, "127.0.0.1");
        r.port = 6500;
        FillText(r.password, "secret");
        r.gpsInterval = 10;
        FillText(r.state, "Offline");
      });
    case 49:
      return Record<reg::SequenceNumRecord>([&](reg::SequenceNumRecord& r) {
        r.serverPort = 6600;
        FillText(r.server, "127.0.0.1");
        for (int n = 0; n < reg::kEntryChannels; ++n) {
          FillText(r.sequence[n], "SEQ" + Channel(n));
          r.state[n] = n == 0 ? 1 : 0;
        }
      });
    case 50:
      return Record<reg::FixedPuidRecord>([&](reg::FixedPuidRecord& r) {
        r.enable = 1;
        FillText(r.server, "127.0.0.1");
        r.port = 6700;
        FillText(r.puid, "PUID" + serial);
      });
    case 51:
      return Record<reg::EncoderSerialRecord>([&](reg::EncoderSerialRecord& r) {
        // A fixed text, independent of the profile's serial.
        FillText(r.serial, "100200300");
        FillText(r.title, "Encoder");
        FillText(r.user, "admin");
        FillText(r.password, "secret");
      });
    case 53:
      return Record<reg::CpeGatewayRecord>([&](reg::CpeGatewayRecord& r) {
        r.enable = 1;
        FillText(r.gateway, "127.0.0.1");
        FillText(r.uaDomain, "tavix.local");
        FillText(r.regUser, "cpe");
        FillText(r.regPassword, "secret");
        r.gatewayPort = 5060;
        r.sipPort = 5061;
        r.rtspPort = 554;
        r.monitor = 0;
        r.playback = 1;
        r.talk = 2;
        r.maxConnections = 4;
        r.acsEnable = 1;
        r.timeZone = 8;
        FillText(r.trServer, "127.0.0.1");
        r.trPort = 7547;
        r.localPort = 7548;
        FillText(r.acsUrl, "http://127.0.0.1:7547/acs");
        FillText(r.acsUser, "acs");
        FillText(r.acsPassword, "secret");
        FillText(r.localUser, "local");
        FillText(r.localPassword, "secret");
        FillText(r.cpeId, "CPE-0001");
      });
    case 31: {
      // One "key:value" per line, each ended by CR LF: first the settings of the whole device,
      // then three lines per channel, then the closing settings.
      std::string text = "Enable:1\r\nVideoProtocol:1\r\niCompanyId:37\r\nPort:5060\r\nbDelayEnable:0\r\nbNMEnable:1\r\n"
                         "MainID:" + serial + "\r\nHost:127.0.0.1\r\nTR69ServeURL:http://127.0.0.1:7547/acs\r\n"
                         "TR69ServerUserName:acs\r\nTR69ServerPassWord:secret\r\n";
      // The keys are the same for each channel, so the groups must stay in channel order. Channel
      // 0 adds "bReg:1", "szDeviceId:ID1" and "Deviceua:ua1"; channel 1 adds "bReg:0" with ID2 and
      // ua2.
      for (int n = 0; n < reg::kEntryChannels; ++n) {
        text += "bReg:" + std::string(n == 0 ? "1" : "0") + "\r\nszDeviceId:ID" + Channel(n) + "\r\nDeviceua:ua" +
                Channel(n) + "\r\n";
      }
      text += "DLProtocol:1\r\nMaxBitRate:4096\r\nQosCaps:0\r\nNetInterface:0\r\n";
      return TextBlock(text);
    }
    case 33: {
      std::string text = "Enable:1\r\n";
      for (int n = 0; n < reg::kEntryChannels; ++n) {
        // Each line holds four addresses joined by "&&"; only the first is set, and it ends in the
        // channel number counted from 1.
        text += "ChannelIP:127.0.0." + Channel(n) + "&&0.0.0.0&&0.0.0.0&&0.0.0.0\r\n";
      }
      // The second line break ends the text with an empty line.
      text += "SnapPort:8200\r\n\r\n";
      return TextBlock(text);
    }
    // An unknown type gives an empty vector, not an error, so the caller has to check for it.
    default: return {};
  }
}

void PutRegistrationPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  // All types share this one command; the type number takes the place of the channel and tells the
  // records apart.
  constexpr uint16_t kPlatformRecord = devproto::extended::kCommandBase + devproto::extended::kPlatformRecord;
  // Each number here needs a case in RegistrationPageRecord, or an empty record would be stored
  // for it. A new type must be added in both places.
  for (int type : {2, 4, 12, 14, 15, 31, 33, 36, 41, 42, 47, 48, 49, 50, 51, 53}) {
    // The check comes first so that settings already in the store survive, which also makes a
    // repeated call harmless.
    if (!store.Get(kPlatformRecord, type)) store.Put(kPlatformRecord, type, RegistrationPageRecord(type, profile));
  }
}

}  // namespace tavix::devsim
