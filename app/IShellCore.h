#pragma once
// What the shell's login, lock and exit prompts need of the client core: the one user
// store, the reload of the operator's files after a login, and the operation log. The
// program's core serves it through CClientCoreShell; tests give a recording double.
#include <string>

namespace tavix {

class CUserStore;

class IShellCore {
 public:
  virtual ~IShellCore() = default;
  // The user store whose logged-in operator the prompts check and change.
  virtual CUserStore& Users() = 0;
  // Reloads every per-operator store after the configuration moved to the operator's
  // folder; 0 on success.
  virtual int LoadUserConfig() = 0;
  // Queues one operation-log row of the logged-in operator, stamped now (start, stop and
  // update time alike), with no device or channel.
  virtual void WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo) = 0;
};

}  // namespace tavix
