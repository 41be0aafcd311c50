#pragma once
// The shell's view of the program's client core, which it owns: built after the
// configuration object, shut down and destroyed when the shell ends. The operators are the
// core's user store ("UserInfo.XML" in the program folder); the configuration's operator
// lookup reads it.
#include <memory>

#include "app/IShellCore.h"

namespace tavix {

class CClientConfig;
class CClientCore;

class CClientCoreShell : public IShellCore {
 public:
  CClientCoreShell(std::unique_ptr<CClientCore> core, CClientConfig& config);
  // Shuts the core down, then destroys it.
  ~CClientCoreShell() override;
  CClientCoreShell(const CClientCoreShell&) = delete;
  CClientCoreShell& operator=(const CClientCoreShell&) = delete;

  CClientCore& Core() { return *core_; }

  CUserStore& Users() override;
  int LoadUserConfig() override;
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo) override;

 private:
  std::unique_ptr<CClientCore> core_;
  CClientConfig& config_;
};

}  // namespace tavix
