/*
 * Looks a node type up in a fixed table of right and interface names, then asks the parameter
 * source for the matching right, filter text or function list. Nothing is kept between calls, so
 * the answers follow what the source says at that moment. A type without a name, an empty filter
 * and a failed read of the function list all count as no objection.
 */
#include "controls/paramdesk/CTreeChecks.h"

#include "controls/paramdesk/model/CCfgManager.h"
#include <cstring>
#include <vector>

namespace tavix::paramdesk {

namespace {

struct CheckNames {
  int type;
  const char* right;
  const char* interfaceName;
};

constexpr CheckNames kNames[] = {
    {2, "Sysinfo", "Sysinfo"},         {3, "", "Version"},
    {5, "MHardisk", "IdeInfo"},        {6, "QueryLog", "QueryLog"},
    {7, "QueryLog", "QueryLog"},       {9, "Config", "Config"},
    {10, "GeneralConfig", "GeneralConfig"}, {11, "EncodeConfig", "EncodeConfig"},
    {12, "RecordConfig", "RecordConfig"},   {13, "ComConfig", "ComConfig"},
    {14, "ComConfig", "ComConfig"},    {15, "NetConfig", "NetConfig"},
    {17, "", "MulDdns"},               {18, "", "Nas"},
    {19, "", "Email"},                 {20, "", "Ntp"},
    {21, "", "AlarmCenter"},           {22, "", "UPNP"},
    {23, "", "Syslog"},                {24, "AlarmConfig", "AlarmConfig"},
    {25, "VideoConfig", "VideoConfig"}, {26, "PtzConfig", "PtzConfig"},
    {27, "DefaultConfig", "DefaultConfig"}, {30, "", "Advanced"},
    {31, "MHardisk", "MHardisk"},      {32, "AlarmConfig", "Abnormity"},
    {33, "Alarm", "Alarm"},            {34, "Record", "Record"},
    {35, "EncodeConfig", "EncodeConfig"}, {36, "Account", "Account"},
    {39, "AutoMaintain", "AutoMaintain"}, {44, "RemoteDevConfig", ""},
};

// Null for a type outside the table; both of its names then read as "", and the right and
// interface checks let it pass.
const CheckNames* NamesOf(int type) {
  for (const CheckNames& names : kNames) {
    if (names.type == type) return &names;
  }
  return nullptr;
}

constexpr int kEmailEntry = 1;
constexpr int kAutoMaintainEntry = 3;

}  // namespace

const char* CTreeChecks::RightName(int type) {
  const CheckNames* names = NamesOf(type);
  return names ? names->right : "";
}

const char* CTreeChecks::InterfaceName(int type) {
  const CheckNames* names = NamesOf(type);
  return names ? names->interfaceName : "";
}

int CTreeChecks::HasPageRight(int type) const {
  const char* right = RightName(type);
  if (!*right) return 1;
  return source_.HasRight(right) ? 1 : 0;
}

// The filter applies only when its first character is '1'. With "1&&IdeInfo+&&Version+&&" types 5
// and 3 pass, sharing the "&&" between them, while type 2 is refused because "&&Sysinfo+&&" is not
// found. The marks on both sides keep "Config" from matching inside "NetConfig".
int CTreeChecks::IsInterfaceAllowed(int type) const {
  const std::string filter = source_.ConfigValue("CfgInterface", "TreeCtrl");
  if (filter.empty() || filter[0] != '1') return 1;
  const char* name = InterfaceName(type);
  if (!*name) return 1;
  return filter.find(std::string("&&") + name + "+&&") != std::string::npos ? 1 : 0;
}

int CTreeChecks::IsFunctionAllowed(int type) const {
  if (type != 19 && type != 39) return 1;
  // Zero-filled, so an entry that a successful read leaves unwritten counts as off.
  std::vector<int32_t> functions(kFunctionListBytes / sizeof(int32_t), 0);
  if (source_.GetPageParam(kPageFunctionList, -1, functions.data(), kFunctionListBytes)) {
    if (functions[type == 19 ? kEmailEntry : kAutoMaintainEntry] == 0) return 0;
  }
  if (type == 19) {
    const std::string email = source_.ConfigValue("CfgFunction", "Email");
    // The empty test comes first because an absent switch means on.
    if (!email.empty() && CCfgManager::LeadingInt(email) == 0) return 0;
  }
  return 1;
}

bool CTreeChecks::SwitchDefaultOn(const std::string& key) const {
  const std::string value = source_.ConfigValue("CfgFunction", key);
  return value.empty() || CCfgManager::LeadingInt(value) != 0;
}

bool CTreeChecks::SwitchDefaultOff(const std::string& key) const {
  return CCfgManager::LeadingInt(source_.ConfigValue("CfgFunction", key)) == 1;
}

}  // namespace tavix::paramdesk
