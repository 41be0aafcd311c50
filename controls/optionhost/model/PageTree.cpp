/*
 * Gathers what a logged-in device reports about itself and decides from it which extra
 * configuration pages to offer. CollectDeviceFacts reads the basic blocks at once and leaves the
 * remaining questions as functions that ask the device when called. SelectExtraPages combines
 * these facts with the user's rights, looked up by HasRight, and the host's switches, and lists
 * the pages in display order. ExtraPageName then turns a page's keys into its shown name.
 */
#include "controls/optionhost/model/PageTree.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "controls/optionhost/model/PlatformPages.h"
#include "controls/optionhost/model/VariantLists.h"
#include "ui/base/ParseText.h"

namespace tavix::optionhost {

namespace {

// Assembling the value byte by byte works at any alignment and on any host byte order.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The NUL-terminated text in the bytes, never past them.
std::string TextIn(const uint8_t* p, size_t size) {
  const char* text = reinterpret_cast<const char*>(p);
  return std::string(text, strnlen(text, size));
}

}  // namespace

// A field that would reach past the block reads as 0, the same as a capability the device lacks.
uint32_t DeviceFacts::Capability(size_t offset) const {
  if (offset + 4 > capabilities.size()) return 0;
  return Le32(capabilities.data() + offset);
}

// The functions stored in the result keep a pointer to the SDK table and the login number, so the
// table must outlive the facts and the login must still be open when they are called. Each call
// queries the device again, since nothing is cached.
DeviceFacts CollectDeviceFacts(const HostSdkApi& sdk, int32_t login, bool longTimeouts) {
  DeviceFacts facts;
  if (login <= 0) return facts;
  facts.loggedIn = true;
  const int32_t wait = longTimeouts ? 60000 : 1000;
  const int32_t blockWait = longTimeouts ? 120000 : 2000;
  uint32_t length = 0;
  // The capability block's result is not checked: a failed read leaves zeros.
  if (sdk.QueryDevState(login, kCapabilityState, facts.capabilities.data(), kCapabilityBlockSize, &length, wait) == 0) {
    // Clears anything a failing call may have written, so that no half-read capability turns a
    // page on.
    std::fill(facts.capabilities.begin(), facts.capabilities.end(), 0);
  }
  uint8_t system[kSystemRecordSize] = {};
  length = 0;
  if (sdk.GetChannelConfig(login, 1, -1, system, sizeof(system), &length, wait) != 0) {
    facts.deviceType = system[kDeviceTypeNumberAt];
  }
  std::vector<uint8_t> model(kModelRecordSize, 0);
  length = 0;
  if (sdk.GetDevConfig(login, kModelBlock, model.data(), kModelRecordSize, &length, blockWait) != 0) {
    facts.model = TextIn(model.data() + kModelTextAt, kModelRecordSize - kModelTextAt);
  }
  std::vector<uint8_t> accounts(kAccountRecordSize, 0);
  // Stored only on success. HasRight refuses a block shorter than kAccountRecordSize, so without
  // this record no right is granted.
  if (sdk.Ordinal124(login, accounts.data(), wait) != 0) facts.accounts = std::move(accounts);

  const HostSdkApi* api = &sdk;
  facts.platformText = [api, login, wait]() -> std::optional<std::string> {
    std::vector<uint8_t> text(kPlatformTextSize, 0);
    uint32_t got = 0;
    // A successful call that returned no bytes counts as no answer, just like a failed one.
    if (api->GetDevConfig(login, kPlatformBlock, text.data(), kPlatformTextSize, &got, wait) == 0 || got == 0) {
      return std::nullopt;
    }
    return TextIn(text.data(), kPlatformTextSize);
  };
  facts.vendorText = [api, login, wait]() {
    std::vector<uint8_t> vendor(kVendorRecordSize, 0);
    uint32_t got = 0;
    if (api->GetDevConfig(login, kVendorBlock, vendor.data(), kVendorRecordSize, &got, wait) == 0) return std::string();
    return TextIn(vendor.data(), kVendorRecordSize);
  };
  facts.wireless = [api, login, wait]() {
    uint8_t state[4] = {};
    uint32_t got = 0;
    return api->QueryDevState(login, kWirelessState, state, sizeof(state), &got, wait) != 0 && state[0] == 1;
  };
  facts.sip = [api, login, wait]() {
    uint8_t state[kSipStateSize] = {};
    uint32_t got = 0;
    return api->QueryDevState(login, kSipState, state, sizeof(state), &got, wait) != 0 && Le32(state) == 1;
  };
  facts.talkFormats = [api, login, wait]() {
    std::vector<uint8_t> text(kTalkFormatTextSize, 0);
    uint32_t got = 0;
    // The returned length is checked against the buffer because it becomes the bound for TextIn
    // below.
    if (api->GetDevConfigEx(login, kTalkFormatConfig, -1, 0, text.data(), kTalkFormatTextSize, &got, wait) == 0 ||
        got == 0 || got > kTalkFormatTextSize) {
      return false;
    }
    return !TextIn(text.data(), got).empty();
  };
  facts.autoLogout = [api, login, wait]() {
    uint8_t record[kAutoLogoutSize] = {};
    uint32_t got = 0;
    // A record of any other length counts as unsupported, even when the call succeeded.
    return api->GetChannelConfig(login, kAutoLogoutConfig, -1, record, sizeof(record), &got, wait) != 0 &&
           got == kAutoLogoutSize;
  };
  return facts;
}

// Works in two steps: the right's name gives its id in the rights list, then the user's own id
// list is searched for that id. Right names match without case, user names exactly. A right the
// device does not list is refused in the HD variant but granted otherwise, even for a user the
// record does not hold.
int HasRight(const std::vector<uint8_t>& accounts, const std::string& user, const std::string& right,
             bool hdVariant) {
  if (user.empty() || right.empty() || accounts.size() < kAccountRecordSize) return 0;
  const uint8_t* record = accounts.data();
  // The count comes from the device, so it is capped before it drives the loop.
  const uint32_t rightCount = std::min(Le32(record), kMaxRights);
  bool found = false;
  uint32_t rightId = 0;
  for (uint32_t i = 0; i < rightCount; ++i) {
    const uint8_t* entry = record + kRightsAt + i * kRightEntrySize;
    const std::string name = TextIn(entry + 4, kRightEntrySize - 4);
    if (name.size() == right.size() && strncasecmp(name.data(), right.data(), name.size()) == 0) {
      // The search goes on after a match, so with duplicate names the last entry's id is used.
      found = true;
      rightId = Le32(entry);
    }
  }
  if (!found) return hdVariant ? 0 : 1;
  const uint32_t userCount = std::min(Le32(record + kUserCountAt), kMaxUsers);
  constexpr size_t kUserNameBytes = 32;
  constexpr size_t kUserRightCountAt = 32;
  constexpr size_t kUserRightsAt = 36;
  // The number of 4-byte ids that fit in a user entry after its first 36 bytes; it keeps the loop
  // below inside the entry whatever count the device reports.
  constexpr uint32_t kUserRightSlots = (kUserEntrySize - kUserRightsAt) / 4;
  for (uint32_t u = 0; u < userCount; ++u) {
    const uint8_t* entry = record + kUsersAt + u * kUserEntrySize;
    if (TextIn(entry, kUserNameBytes) != user) continue;
    const uint32_t held = std::min({Le32(entry + kUserRightCountAt), kMaxRights, kUserRightSlots});
    for (uint32_t r = 0; r < held; ++r) {
      if (Le32(entry + kUserRightsAt + r * 4) == rightId) return 1;
    }
    // The first entry with this name decides; a later duplicate is not looked at.
    return 0;
  }
  return 0;
}

const std::vector<std::string>& TrafficCameraModels() {
  static const std::vector<std::string> models = {
      "TVX-T100", "TVX-T110", "TVX-T120", "TVX-T200", "TVX-T210", "TVX-T220", "TVX-T300",
      "TVX-T310", "TVX-T320", "TVX-T400", "TVX-T410", "TVX-T500", "TVX-T510",
  };
  return models;
}

// Name and suffix are translated separately and joined without a space. With no translate function
// the keys themselves are joined, so "OSD" and "C_Enable" give "OSDC_Enable".
std::string ExtraPageName(const ExtraPage& page, const std::function<std::string(const std::string&)>& translate) {
  const auto text = [&](const std::string& key) { return translate ? translate(key) : key; };
  std::string name = text(page.nameKey);
  if (!page.suffixKey.empty()) name += text(page.suffixKey);
  return name;
}

// The order of the add calls is the order of the pages, and their numbers run from 1 without gaps.
// Platform pages come first, then those of the HD variant or of the general one.
std::vector<ExtraPage> SelectExtraPages(const DeviceFacts& facts, bool hdVariant, const SwitchReader& switches,
                                        int32_t uiMode, const std::string& user) {
  std::vector<ExtraPage> pages;
  if (!facts.loggedIn) return pages;
  int index = 0;
  const auto add = [&](int32_t type, const char* name, const char* suffix = "") {
    pages.push_back(ExtraPage{++index, type, name, suffix});
  };
  // Without a switch reader every switch counts as off.
  const auto on = [&](const char* key) { return switches && switches(key); };
  const auto right = [&](const char* name) { return HasRight(facts.accounts, user, name, hdVariant) != 0; };
  // This asks the device and can block for the full wait, so the callers below test the NetConfig
  // right first.
  const auto wireless = [&] { return facts.wireless && facts.wireless(); };

  if (WantsPlatformPages(uiMode) && facts.platformText) {
    const std::optional<std::string> text = facts.platformText();
    // A text over the limit is ignored as a whole rather than cut, which could leave a damaged
    // last item.
    if (text && text->size() <= kPlatformTextMaxChars) {
      std::vector<std::string> slots;
      SplitDoubleAmpList(*text + "&&", slots, kPlatformSlots, kPlatformTextSize);
      for (const std::string& slot : slots) {
        std::string key;
        constexpr size_t kKeyBytes = 32;
        SplitKeyValue(slot, key, kKeyBytes);
        const int32_t number = ParseDecimal(key);
        // An item whose key gives 0, or whose number has no page, is skipped before the index is
        // raised, so it leaves no gap in the numbering.
        if (number == 0) continue;
        const PlatformPage page = PlatformPageForType(number);
        if (page.pageType != 0) pages.push_back(ExtraPage{++index, page.pageType, page.name, ""});
      }
    }
  }

  const uint8_t d = facts.deviceType;
  const bool sniffer = facts.Capability(kCapSnifferAt) != 0;
  const bool autoRegister = facts.Capability(kCapAutoRegisterAt) != 0;
  // Tests a single bit: a value of 6 offers the mobile pages, 3 does not.
  const bool mobile = (facts.Capability(kCapMobileAt) & 0x4) != 0;
  if (hdVariant) {
    if (d == 15 || sniffer) add(514, "Sniffer");
    if (right("NetConfig") && autoRegister) add(501, "Auto Register");
    if (right("NetConfig") && wireless()) add(500, "Wireless");
    // Any non-zero value is enough here, while the general variant below needs the lowest bit: a
    // value of 2 offers the page only in the HD variant.
    if (facts.Capability(kCapMatrixAt) != 0) add(507, "Video Matrix");
    if (mobile) {
      add(509, "CDMA/GPRS");
      add(515, "MMS");
    }
    if (right("VideoInputConfig") && (d == 20 || d == 34)) add(505, "IpcCC");
    const auto& models = TrafficCameraModels();
    // Needs both the device type and an exact, case-sensitive model match.
    if (d == 34 && std::find(models.begin(), models.end(), facts.model) != models.end()) add(526, "KVT");
    if (on("PlayBack_RainBrush_Show")) add(527, "RAINBRUSH");
    if (d == 33) add(519, "REMOTE DEVICE");
    if (d == 20 || d == 34) add(511, "EXTEND_CFG_Talk Encode");
    if (on("Insert_GPS")) add(513, "GPS");
    if (facts.sip && facts.sip()) add(524, "SIP SETTING");
    return pages;
  }

  // At most one of three page types is added for the same capability; Insert_Sniffer_Ex takes
  // precedence over ATM/POS.
  if (sniffer) {
    if (on("Insert_Sniffer_Ex")) {
      add(514, "Sniffer");
    } else if (on("ATM/POS")) {
      add(523, "CARD OVERLAY");
    } else {
      add(502, "Sniffer");
    }
  }
  if (right("VideoInputConfig") && d == 20) add(505, "IpcCC");
  // Looked up once, as each lookup scans the account record again.
  const bool netConfig = right("NetConfig");
  if (netConfig && autoRegister) add(501, "Auto Register");
  if (netConfig && on("Insert_DNS")) {
    const std::string vendor = facts.vendorText ? facts.vendorText() : std::string();
    // A failed vendor read gives an empty text, which differs from the excluded name, so the page
    // is then still offered.
    if (vendor != "Calvisto") add(504, "DNS Setting");
  }
  if (netConfig && wireless()) add(500, "Wireless");
  if ((facts.Capability(kCapMatrixAt) & 0x1) != 0) add(507, "Video Matrix");
  if (mobile) {
    add(509, "CDMA/GPRS");
    add(515, "MMS");
  }
  // The two Hide switches work the other way round: these pages appear unless switched off, and so
  // also when there is no switch reader.
  if (!on("Hide_IP_Filter")) add(510, "EXTEND_CFG_IP Filter");
  if (!on("Hide_Talk_Encode")) add(511, "EXTEND_CFG_Talk Encode");
  if (on("Insert_AlmDecode")) add(512, "Alarm Decoder");
  if (on("Insert_GPS")) add(513, "GPS");
  if (on("Insert_Panorama_Switch")) add(517, "Panorama Switch");
  if (on("Insert_Lost_Focus")) add(516, "Lost Focus");
  if (on("Insert_Volmar")) add(33, "Remote license");
  if (on("Insert_PTZPoint")) add(518, "PTZPoint");
  if (on("OSD_Enable")) add(520, "OSD", "C_Enable");
  if (on("Insert_Dorvelinta")) add(37, "dorvelinta");
  if (on("Insert_ChezaiWifi")) add(525, "chezaiwifi");
  // The last three conditions each query the device, one after the other, so an unresponsive
  // device can delay the list by several waits.
  if (facts.sip && facts.sip()) add(524, "SIP SETTING");
  if (facts.talkFormats && facts.talkFormats()) add(503, "Talk Audio");
  if (facts.autoLogout && facts.autoLogout()) add(521, "Auto Logout");
  return pages;
}

}  // namespace tavix::optionhost
