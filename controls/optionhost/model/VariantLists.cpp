/*
 * Decides which variant text applies to a device. A tag in the parameter text wins; otherwise the
 * device's type text is looked up in a list from the rule file, and only if that text is empty
 * does the web page's version decide. ReadVariantFacts gathers the facts and loads the lists,
 * ChooseVariant adds the web version when it is needed, and ChooseVariantText makes the choice
 * without any I/O. The lists must therefore be loaded before the choice is made.
 */
#include "controls/optionhost/model/VariantLists.h"

#include <algorithm>
#include <cstring>

#include "controls/optionhost/model/ExParamText.h"
#include "platform/ProfileIni.h"

namespace tavix::optionhost {

namespace {

// Bounds the loop whatever count the file states: 5000 is read as 1024, and a negative count as 0,
// which reads nothing.
constexpr int kMaxListCount = 1024;

// Entries are numbered from 1: a count of 2 reads the stem followed by "1" and by "2". An empty
// entry is skipped without ending the list, so out can hold fewer items than the count. The skip
// matters to IsSpecialVersion, where an empty item would be found in every version text.
void LoadList(const platform::ProfileText& ini, const std::string& path, const std::string& stem,
              std::vector<std::string>& out) {
  const int count = std::clamp(platform::GetPrivateProfileInt(CSpecialSettingLists::kSection, stem + "_Count", 0, path),
                               0, kMaxListCount);
  for (int i = 1; i <= count; ++i) {
    std::string item = ini.GetString(CSpecialSettingLists::kSection, stem + std::to_string(i), {},
                                     CSpecialSettingLists::kItemChars + 1);
    if (!item.empty()) out.push_back(std::move(item));
  }
}

}  // namespace

// Clearing comes first, so an empty path or a file that can't be loaded leaves empty lists rather
// than those of an earlier file.
void CSpecialSettingLists::Load(const std::string& iniPath) {
  Clear();
  platform::ProfileText ini;
  if (iniPath.empty() || !platform::ProfileText::Load(iniPath, ini)) return;
  LoadList(ini, iniPath, "CfgOCXSpecialDevType", devTypes_);
  LoadList(ini, iniPath, "CfgOCXSpecialOCXVersion", ocxVersions_);
}

void CSpecialSettingLists::Clear() {
  devTypes_.clear();
  ocxVersions_.clear();
}

bool CSpecialSettingLists::IsSpecialDevType(const std::string& typeText) const {
  return std::find(devTypes_.begin(), devTypes_.end(), typeText) != devTypes_.end();
}

// An entry matches anywhere in the version: "2.1" matches "V2.1.3". An empty version matches
// nothing, as the lists hold no empty entries.
bool CSpecialSettingLists::IsSpecialVersion(const std::string& versionText) const {
  return std::any_of(ocxVersions_.begin(), ocxVersions_.end(),
                     [&](const std::string& v) { return versionText.find(v) != std::string::npos; });
}

// From "#version=3.1' " this returns "3.1". Without the mark the text is taken from its start, and
// without a closing quote and blank the result is empty.
std::string WebVersionOf(const std::string& olpText) {
  static const std::string kMark = "#version=";
  if (olpText.empty()) return {};
  const size_t mark = olpText.find(kMark);
  const size_t start = mark == std::string::npos ? 0 : mark + kMark.size();
  const size_t end = olpText.find("' ", start);
  if (end == std::string::npos) return {};
  return olpText.substr(start, end - start);
}

// The size check keeps the subtraction below from wrapping, and strnlen stops at the record's end
// when the text has no NUL.
std::string DeviceTypeTextOf(const uint8_t* record, size_t size) {
  if (record == nullptr || size <= kDeviceTypeTextAt) return {};
  const char* text = reinterpret_cast<const char*>(record) + kDeviceTypeTextAt;
  return std::string(text, strnlen(text, size - kDeviceTypeTextAt));
}

// The port is stored low byte first: bytes 0x90 0x1F give 0x1F90, which is 8080. A failed read or
// any other length gives the default port.
uint16_t HttpPortOf(const uint8_t* record, size_t size, bool readOk, uint32_t length) {
  if (!readOk || length != kNetworkRecordSize || record == nullptr || size < kNetworkRecordSize) {
    return kDefaultHttpPort;
  }
  return static_cast<uint16_t>(record[kHttpPortAt] | (record[kHttpPortAt + 1] << 8));
}

// The order decides: a type text that is present but not listed gives the empty text at once, and
// the web version is not consulted.
std::string ChooseVariantText(const VariantFacts& facts, const CSpecialSettingLists& lists) {
  if (!facts.ocxTag.empty()) return facts.ocxTag;
  if (!facts.loggedIn || facts.ruleIniPath.empty() || !facts.systemRead) return {};
  if (!facts.typeText.empty()) return lists.IsSpecialDevType(facts.typeText) ? kHdVariant : "";
  return lists.IsSpecialVersion(facts.webVersion) ? kHdVariant : "";
}

// Repeats the conditions under which ChooseVariantText reaches its last line. The two must change
// together, or a version is fetched for nothing or compared while still empty.
bool VariantNeedsWebVersion(const VariantFacts& facts) {
  return facts.ocxTag.empty() && facts.loggedIn && !facts.ruleIniPath.empty() && facts.systemRead &&
         facts.typeText.empty();
}

// webVersion is left empty for the caller to fill; a non-empty webAddress is the sign that it is
// needed. When the tag, login, rule path or system read rules the lists out, they keep their old
// content, which ChooseVariantText then doesn't look at.
VariantFacts ReadVariantFacts(const HostSdkApi& sdk, const VariantQuery& query, CSpecialSettingLists& lists,
                              std::string* webAddress, uint16_t* webPort) {
  if (webAddress) webAddress->clear();
  const CExParamText param(query.paramText);
  VariantFacts facts;
  facts.ocxTag = param.Get("OcxTag");
  facts.loggedIn = query.login > 0;
  facts.ruleIniPath = query.ruleIniPath;
  if (facts.ocxTag.empty() && facts.loggedIn && !facts.ruleIniPath.empty()) {
    const int32_t wait = query.longTimeouts ? 60000 : 3000;
    uint8_t system[kSystemRecordSize] = {};
    uint32_t length = 0;
    facts.systemRead = sdk.GetChannelConfig(query.login, 1, 0, system, sizeof(system), &length, wait) != 0;
    if (facts.systemRead) {
      lists.Load(facts.ruleIniPath);
      facts.typeText = DeviceTypeTextOf(system, sizeof(system));
    }
    const std::string address = param.Get("IP");
    // Must come after systemRead and typeText are set, since the test reads both. The second
    // device read is thus made only when the version will count.
    if (VariantNeedsWebVersion(facts) && !address.empty() && webAddress) {
      std::vector<uint8_t> network(kNetworkRecordSize, 0);
      uint32_t networkLength = 0;
      const bool ok =
          sdk.GetChannelConfig(query.login, 2, 0, network.data(), kNetworkRecordSize, &networkLength, wait) != 0;
      *webAddress = address;
      if (webPort) *webPort = HttpPortOf(network.data(), network.size(), ok, networkLength);
    }
  }
  return facts;
}

// Without a fetch function no address is asked for, so the address stays empty and the null
// function is not called. The version then stays empty too and matches no entry.
std::string ChooseVariant(const HostSdkApi& sdk, const VariantQuery& query, CSpecialSettingLists& lists,
                          const WebTextFetch& fetchText) {
  std::string address;
  uint16_t port = 0;
  VariantFacts facts = ReadVariantFacts(sdk, query, lists, fetchText ? &address : nullptr, &port);
  if (!address.empty()) facts.webVersion = WebVersionOf(fetchText(address, port));
  return ChooseVariantText(facts, lists);
}

}  // namespace tavix::optionhost
