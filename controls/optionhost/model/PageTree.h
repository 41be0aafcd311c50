#pragma once
// Which extended pages the host inserts into the configuration control's page tree: the
// device's facts (capability block, type number, model text, account record, and the few
// reads only some rows need), the rights of the logged-in user, the rule file's switches
// and the UI mode decide an ordered list of pages. Qt-free; the control asks the
// extended-pages control for each page's window and inserts it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/optionhost/model/HostSdkApi.h"

namespace tavix::optionhost {

// Device state 26: the extended-capability block, 32-bit fields at 20 (auto registration),
// 36 (sniffer), 44 (video matrix) and 84 (bit 2: mobile network).
inline constexpr int32_t kCapabilityState = 26;
inline constexpr size_t kCapabilityBlockSize = 2048;
inline constexpr size_t kCapAutoRegisterAt = 20;
inline constexpr size_t kCapSnifferAt = 36;
inline constexpr size_t kCapMatrixAt = 44;
inline constexpr size_t kCapMobileAt = 84;
// SDK block 15 (1,004 bytes): the model text at 49.
inline constexpr int32_t kModelBlock = 15;
inline constexpr size_t kModelRecordSize = 1004;
inline constexpr size_t kModelTextAt = 49;
// SDK block 13: the platform list text "n:name&&..." in 1,024 bytes, used when it holds at
// most 1,022 characters, cut into at most 32 entries.
inline constexpr int32_t kPlatformBlock = 13;
inline constexpr size_t kPlatformTextSize = 1024;
inline constexpr size_t kPlatformTextMaxChars = 1022;
inline constexpr size_t kPlatformSlots = 32;
// SDK block 18 (384 bytes): the vendor text at 0. States 18 (4 bytes) and 353 (20 bytes).
inline constexpr int32_t kVendorBlock = 18;
inline constexpr size_t kVendorRecordSize = 384;
inline constexpr int32_t kWirelessState = 18;
inline constexpr int32_t kSipState = 353;
inline constexpr size_t kSipStateSize = 20;
// The talk format text (extended configuration 43, at most 512 bytes) and the automatic
// logout record (configuration 120, 8 bytes), both of the whole device.
inline constexpr int32_t kTalkFormatConfig = 43;
inline constexpr size_t kTalkFormatTextSize = 512;
inline constexpr int32_t kAutoLogoutConfig = 120;
inline constexpr size_t kAutoLogoutSize = 8;
// The account record of NetSdk_Ordinal124: right count at 0, right entries of 68 bytes
// from 4 (32-bit id, 64-byte name); user count at 15,928, user entries of 512 bytes from
// 15,940 (name at 0, right count at 32, right ids from 36). Counts are read up to 100
// rights and 200 users.
inline constexpr size_t kAccountRecordSize = 118592;
inline constexpr size_t kRightEntrySize = 68;
inline constexpr size_t kRightsAt = 4;
inline constexpr size_t kUserCountAt = 15928;
inline constexpr size_t kUsersAt = 15940;
inline constexpr size_t kUserEntrySize = 512;
inline constexpr uint32_t kMaxRights = 100;
inline constexpr uint32_t kMaxUsers = 200;

// The UI mode's bits 8 to 15 equal to 1 ask for the platform access pages.
inline bool WantsPlatformPages(int32_t uiMode) { return ((static_cast<uint32_t>(uiMode) >> 8) & 0xFF) == 1; }

struct DeviceFacts {
  bool loggedIn = false;
  std::vector<uint8_t> capabilities = std::vector<uint8_t>(kCapabilityBlockSize, 0);  // zero when not read
  uint8_t deviceType = 0;       // 0 when the system record was not read
  std::string model;            // empty when block 15 was not read
  std::vector<uint8_t> accounts;  // the account record; empty when it was not read
  // Reads only some rows need, made when a row asks (null: not available).
  std::function<std::optional<std::string>()> platformText;  // block 13's text; none when the read failed or was empty
  std::function<std::string()> vendorText;                   // block 18's text; empty when not read
  std::function<bool()> wireless;                            // state 18 read and its first byte 1
  std::function<bool()> sip;                                 // state 353 read and its first 32-bit value 1
  std::function<bool()> talkFormats;                         // the talk format text read and not empty
  std::function<bool()> autoLogout;                          // configuration 120 read at its size

  // The capability block's 32-bit field (little-endian) at the offset.
  uint32_t Capability(size_t offset) const;
};

// Reads the facts with the control's login (nothing without one): state 26, command 1 on
// channel -1, block 15 (2 s, 120 s with long time-outs), the account record; the late
// reads go through sdk, which must outlive the facts.
DeviceFacts CollectDeviceFacts(const HostSdkApi& sdk, int32_t login, bool longTimeouts);

struct ExtraPage {
  int index = 0;           // insertion index, counted from 1 in a build
  int32_t pageType = 0;    // the extended-pages control's page type
  std::string nameKey;     // the tree name's language key
  std::string suffixKey;   // a second key whose text follows the first (empty: none)
  friend bool operator==(const ExtraPage&, const ExtraPage&) = default;
};

// A rule-file switch of section "PlayFunc" by key.
using SwitchReader = std::function<bool(const std::string& key)>;

// The pages to insert, in order: the platform pages (UI mode 256) first, then the rows of
// the variant's table. The standard table ends with three rows of its own: "SIP SETTING"
// (524) on the HD row's condition, "Talk Audio" (503) when the device has a talk format
// text and "Auto Logout" (521) when it answers the automatic logout record. Each selected page takes the next index, whether or not a window
// comes for it. Nothing without a login.
std::vector<ExtraPage> SelectExtraPages(const DeviceFacts& facts, bool hdVariant, const SwitchReader& switches,
                                        int32_t uiMode, const std::string& user);

// 1 when the user holds the right in the account record, else 0. Fails closed: no right
// without a read record, an empty user or right name, or for a user not listed. A right
// the record does not name at all is granted for the standard variant only. Right names
// match without case (the last match gives the id), user names exactly.
int HasRight(const std::vector<uint8_t>& accounts, const std::string& user, const std::string& right,
             bool hdVariant);

// The traffic-camera models that get the "KVT" page on type 34 devices.
const std::vector<std::string>& TrafficCameraModels();

// The page's tree name: translate(nameKey), followed by translate(suffixKey) when set.
std::string ExtraPageName(const ExtraPage& page, const std::function<std::string(const std::string&)>& translate);

}  // namespace tavix::optionhost
