/*
 * Answers what the current operator may do and which list files that operator edits. The checks
 * read the store and configuration registered through SetRightsSource, which are borrowed pointers
 * and must outlive their use here.
 */
#include "config/OperatorRights.h"

#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {
// UI thread only, like the store's current operator.
const CUserStore* g_users = nullptr;
const CClientConfig* g_config = nullptr;
}  // namespace

void SetRightsSource(const CUserStore* users, const CClientConfig* config) {
  g_users = users;
  g_config = config;
}

bool HasRight(long mask) {
  // Masks such as 0 or 0x8000 are refused before the store is asked; CheckRight reports a held
  // right as 0.
  if (g_users == nullptr || mask <= 0 || (mask & ~static_cast<long>(RIGHTS_ALL)) != 0) return false;
  return g_users->CheckRight(mask) == 0;
}

bool IsSuperUserId(const std::string& id, const CClientConfig& config) {
  // Without the empty test, an empty id would match an empty SUser_ID.
  return !id.empty() && id == config.SUser_ID;
}

std::vector<OperatorListFile> EditableOperatorLists(const UserInfo& current, const std::vector<UserInfo>& users,
                                                    const CClientConfig& config, const std::string& ownFile,
                                                    const std::string& fileName) {
  std::vector<OperatorListFile> lists;
  if (!IsSuperUserId(current.id, config)) {
    lists.push_back({current, ownFile, true});
    return lists;
  }
  UserInfo super;
  super.id = config.SUser_ID;
  lists.push_back({super, ownFile, true});
  for (const UserInfo& user : users) {
    // The super user's own list is already first, so an account with the same id must not add a
    // second entry.
    if (user.id == config.SUser_ID) continue;
    lists.push_back({user, JoinPath(config.OperatorFolder(user.systemdir), fileName), false});
  }
  return lists;
}

bool IsSuperUser() {
  if (g_users == nullptr || g_config == nullptr) return false;
  const UserInfo& current = g_users->CurrentUser();
  return current.loggedIn == 1 && IsSuperUserId(current.id, *g_config);
}

}  // namespace tavix
