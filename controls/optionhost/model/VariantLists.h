#pragma once
// The choice between the standard and the high-definition pair of configuration controls:
// the rule INI's lists of special device types and control versions, the version mark of
// the device's "olp.js", and the choice itself, pure over what the control read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/optionhost/model/HostSdkApi.h"

namespace tavix::optionhost {

// The variant text of the high-definition pair; any other text is the standard pair.
inline constexpr const char* kHdVariant = "OCX_IPC_HD";

// The device's system record (configuration 1): type number at 148, type text from 149.
inline constexpr size_t kSystemRecordSize = 212;
inline constexpr size_t kDeviceTypeNumberAt = 148;
inline constexpr size_t kDeviceTypeTextAt = 149;
// The network record (configuration 2): the HTTP port, 16 bits at 26.
inline constexpr size_t kNetworkRecordSize = 1852;
inline constexpr size_t kHttpPortAt = 26;
inline constexpr uint16_t kDefaultHttpPort = 80;

class CSpecialSettingLists {
 public:
  static constexpr size_t kItemChars = 1023;
  static constexpr const char* kSection = "SpecialSetting";

  // Clears both lists, then reads "CfgOCXSpecialDevType_Count" items
  // "CfgOCXSpecialDevType1".. and "CfgOCXSpecialOCXVersion_Count" items
  // "CfgOCXSpecialOCXVersion1".. of the INI; only non-empty items, in key order. A count
  // is bounded by 1024; a missing file gives empty lists.
  void Load(const std::string& iniPath);
  void Clear();

  const std::vector<std::string>& DevTypes() const { return devTypes_; }
  const std::vector<std::string>& OcxVersions() const { return ocxVersions_; }
  // Exact, case-sensitive equality with one of the special device types.
  bool IsSpecialDevType(const std::string& typeText) const;
  // One of the special control versions occurs in the version text.
  bool IsSpecialVersion(const std::string& versionText) const;

 private:
  std::vector<std::string> devTypes_;
  std::vector<std::string> ocxVersions_;
};

// The version cut of "olp.js": from the first "#version=" (the start of the text when
// there is none), what lies between the mark's end and the first "' " after it; empty
// without "' ".
std::string WebVersionOf(const std::string& olpText);

// The NUL-terminated type text of a system record (empty for a short record).
std::string DeviceTypeTextOf(const uint8_t* record, size_t size);
// The HTTP port of a network record: the 16 bits at 26 when the read answered ok with
// exactly 1852 bytes, else 80.
uint16_t HttpPortOf(const uint8_t* record, size_t size, bool readOk, uint32_t length);

// What the choice looks at, each filled only when the step before needs it.
struct VariantFacts {
  std::string ocxTag;        // the parameter text's "OcxTag"
  bool loggedIn = false;     // a login handle above 0
  std::string ruleIniPath;   // the device rule INI
  bool systemRead = false;   // the system record was read
  std::string typeText;      // its device type text
  std::string webVersion;    // WebVersionOf the "olp.js" text (empty when not fetched)
};
// The variant: the OcxTag when set; else, logged in with a rule INI and a system record,
// "OCX_IPC_HD" when the type text (non-empty) is a special type or, with an empty type
// text, when the web version holds a special version; every other case the empty text.
std::string ChooseVariantText(const VariantFacts& facts, const CSpecialSettingLists& lists);
// True when ChooseVariantText needs the web version: no OcxTag, logged in with a rule INI,
// the system record read and its type text empty.
bool VariantNeedsWebVersion(const VariantFacts& facts);

// The whole choice over the SDK: the parameter text's OcxTag, then command 1 (channel 0),
// the lists of the rule INI, and for an empty type text command 2 for the HTTP port and
// fetchText(address, port) for the "olp.js" text ("IP" of the parameter text; no address,
// no fetch). lists is loaded when the choice gets that far.
struct VariantQuery {
  int32_t login = 0;
  bool longTimeouts = false;
  std::string paramText;
  std::string ruleIniPath;
};
using WebTextFetch = std::function<std::string(const std::string& address, uint16_t port)>;
// The device reads of the choice: the facts and lists as far as the SDK answers. When the
// choice needs the web version and the parameter text names an address, *webAddress and
// *webPort tell where "olp.js" is to be fetched (read from command 2); else the address
// comes back empty and the facts are whole.
VariantFacts ReadVariantFacts(const HostSdkApi& sdk, const VariantQuery& query, CSpecialSettingLists& lists,
                              std::string* webAddress, uint16_t* webPort);
std::string ChooseVariant(const HostSdkApi& sdk, const VariantQuery& query, CSpecialSettingLists& lists,
                          const WebTextFetch& fetchText);

}  // namespace tavix::optionhost
