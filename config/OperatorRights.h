#pragma once
// The operator's rights: fifteen bits, held by an account as the decimal text of their
// number; the super user holds them all. Every guarded command asks HasRight where it
// runs (not only where its menu item or button is built), so a command reached another
// way (hot key, message, tray) is refused just the same.
#include <string>
#include <vector>

#include "config/UserInfo.h"

namespace tavix {

class CClientConfig;
class CUserStore;

enum OperatorRight : long {
  RIGHT_DEVICE_MANAGE = 0x0001,
  RIGHT_SYSTEM_CONFIG = 0x0002,
  RIGHT_RECORD_PLAN_CONFIG = 0x0004,
  RIGHT_SCHEME_TASK_CONFIG = 0x0008,
  RIGHT_DEVICE_CONFIG = 0x0010,
  RIGHT_PTZ_COMMAND = 0x0020,
  RIGHT_NVD = 0x0040,
  RIGHT_EMAP_CONFIG = 0x0080,
  RIGHT_DEVICE_REBOOT = 0x0100,  // no box in the user manager: the super user's alone
  RIGHT_DECCARD_CONFIG = 0x0200,
  RIGHT_VORN = 0x0400,
  RIGHT_USER_CONFIG = 0x0800,
  RIGHT_ALARM_CONFIG = 0x1000,
  RIGHT_ALARM_RECORD_CONFIG = 0x2000,
  RIGHT_EXTEND_SCREEN_MANAGE = 0x4000,
  RIGHTS_ALL = 0x7FFF,
};

// The store and configuration the checks ask; the shell sets them once the core exists
// and clears them (nulls) before it goes. Without them nobody holds any right.
void SetRightsSource(const CUserStore* users, const CClientConfig* config);

// True when an operator is logged in and holds every bit of the mask (callers pass one
// right). A mask of 0 or with bits outside RIGHTS_ALL is refused.
bool HasRight(long mask);
// True when the logged-in operator is the super user (the configured SUser_ID, compared
// exactly); "User Manage" and its dialog are the super user's only.
bool IsSuperUser();
// True when the id is the super user's (SUser_ID), compared exactly.
bool IsSuperUserId(const std::string& id, const CClientConfig& config);

// One operator's list file in a list editor (devices, decoders, decoder servers).
struct OperatorListFile {
  UserInfo user;     // for the super user's own entry only its id is set
  std::string file;
  bool own = false;  // the logged-in operator's own list
};
// The lists the logged-in operator edits: the super user (known by id) edits its own list
// (`ownFile`) first, then every other operator's `fileName` in that operator's folder; any
// other operator only its own list. Rights are the caller's to check.
std::vector<OperatorListFile> EditableOperatorLists(const UserInfo& current, const std::vector<UserInfo>& users,
                                                    const CClientConfig& config, const std::string& ownFile,
                                                    const std::string& fileName);

}  // namespace tavix
