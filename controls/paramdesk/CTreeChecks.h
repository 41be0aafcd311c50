#pragma once
// The three checks a tree node passes before it is inserted: the login user's right for
// its page, the host's interface filter (section "CfgInterface", key "TreeCtrl") and, for
// EMAIL and AUTO MAINTAIN, the device's function list and the host's "Email" switch.
#include <cstdint>
#include <string>

#include "controls/paramdesk/IParamSource.h"

namespace tavix::paramdesk {

// Page commands the tree reads.
inline constexpr int32_t kPageFunctionList = 4;
inline constexpr int32_t kPageVersion = 6;
inline constexpr int32_t kPageDeviceAbility = 20;
inline constexpr int32_t kPageOldMatrix = 58;
inline constexpr int32_t kFunctionListBytes = 2048;

class CTreeChecks {
 public:
  explicit CTreeChecks(IParamSource& source) : source_(source) {}

  // The right and interface names of a node type ("" when it has none).
  static const char* RightName(int type);
  static const char* InterfaceName(int type);

  int HasPageRight(int type) const;
  int IsInterfaceAllowed(int type) const;
  int IsFunctionAllowed(int type) const;
  bool Passes(int type) const { return HasPageRight(type) && IsInterfaceAllowed(type) && IsFunctionAllowed(type); }

  // Host switches of section "CfgFunction": on unless the leading integer is 0 (absent
  // counts as on), or on only when it is exactly 1.
  bool SwitchDefaultOn(const std::string& key) const;
  bool SwitchDefaultOff(const std::string& key) const;

 private:
  IParamSource& source_;
};

}  // namespace tavix::paramdesk
