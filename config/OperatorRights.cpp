#include "config/OperatorRights.h"

#include "config/CClientConfig.h"
#include "config/CUserStore.h"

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
  if (g_users == nullptr || mask <= 0 || (mask & ~static_cast<long>(RIGHTS_ALL)) != 0) return false;
  return g_users->CheckRight(mask) == 0;
}

bool IsSuperUserId(const std::string& id, const CClientConfig& config) {
  return !id.empty() && id == config.SUser_ID;
}

bool IsSuperUser() {
  if (g_users == nullptr || g_config == nullptr) return false;
  const UserInfo& current = g_users->CurrentUser();
  return current.loggedIn == 1 && IsSuperUserId(current.id, *g_config);
}

}  // namespace tavix
