#pragma once
// What one simulated device is: identity, counts, credentials and network settings.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sdk/devproto/SearchPackets.h"
#include "sdk/devproto/SessionPackets.h"

namespace tavix::devsim {

struct DeviceProfile {
  std::string deviceId = "DEV-0001";  // name used when registering with the proxy
  std::string name = "Simulated DVR";
  std::string serial = "TVX0001";
  std::array<uint8_t, 6> mac = {0x02, 0x54, 0x56, 0x58, 0x00, 0x01};
  uint8_t deviceType = 0;
  uint8_t channels = 4;
  uint8_t alarmInputs = 4;
  uint8_t alarmOutputs = 1;
  uint8_t disks = 1;
  uint8_t talkChannels = 1;
  // Of the channels, how many are remote (network) channels: on device types 28 and 31,
  // configuration 64 then counts them and says the device drives their PTZ.
  uint8_t remoteChannels = 0;
  std::string user = "admin";
  std::string password;
  // Non-empty: the device also has the user "guest" with this password (AccountBook).
  std::string guestPassword;
  // IPv4 words in network byte order, as the search block carries them.
  uint32_t address = 0;
  uint32_t mask = 0;
  uint32_t gateway = 0;
  uint16_t servicePort = 0;
  uint16_t httpPort = 0;
  // Network interfaces (1 or 2) the system attributes count.
  uint8_t netInterfaces = 1;
  std::string firmware = "1.0.0";
  // The device's rule file, served by its web server as "local.png" (an INI text).
  std::string ruleFile = kDefaultRuleFile;
  static constexpr const char* kDefaultRuleFile =
      "[CfgFunction]\r\nFUNC_Show_Filelenth=1\r\n[CfgInterface]\r\nInterface_Version=1\r\n"
      "[PlayFunc]\r\nInsert_GPS=0\r\nHide_IP_Filter=0\r\nInsert_DNS=1\r\nOSD_Enable=1\r\nInsert_PTZPoint=0\r\n";
  // The platform list the device reports (block 13, "number:name&&..."); empty: the
  // default list (HostRecordDefaults.h).
  std::string platformList;
  // What its web server answers for "olp.js"; empty: the version mark of the firmware.
  std::string webScript;
  // A changed address is refused with "cannot be changed" when set.
  bool addressLocked = false;
  // The protocol level the device reports (its block of that name).
  uint32_t protocolLevel = 5;
  // Entries of the device's function list (state 26, one 32-bit word an entry) set beside
  // the defaults, by entry: 30 = 1 makes a device of more than 16 channels keep its
  // settings per channel.
  std::map<int, uint32_t> functionEntries;
  // The operation log also holds DeviceLog's history of 2024 and 2025 (over 1,024 entries).
  bool logHistory = false;
  // The vendor text of its vendor record (block 18, the first 128 bytes).
  std::string vendor = "Tavix";  // kVendorText
  // Device state 353 reports a SIP account (its first 32-bit value 1).
  bool sipAccount = false;
  // Channels (0-based) that send sound beside their video, and its codec
  // (devproto::FrameCodec: 2 G.711 µ-law, 3 G.711 A-law).
  std::vector<uint8_t> audioChannels;
  uint8_t audioCodec = 2;
  // A network decoder (DecoderRole) when decodeChannels is above 0: its decode channels
  // (1..16), TV outputs (1..4) and the sources it decodes at once (0: one a channel).
  uint8_t decodeChannels = 0;
  uint8_t tvOutputs = 0;
  int decodeCapacity = 0;

  // The audio codec of each channel, 0 for a channel without sound.
  std::vector<uint8_t> AudioCodecs() const;

  devproto::DeviceSummary Summary() const;
  devproto::DeviceNetConfig NetConfig() const;
  std::vector<uint8_t> Tag() const;
  std::vector<std::string> SearchTextFields() const;
  // Constant-time comparison of both credentials.
  bool CheckCredentials(const std::string& user, const std::string& password) const;
};

}  // namespace tavix::devsim
