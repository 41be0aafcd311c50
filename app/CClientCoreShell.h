#pragma once
// The shell's view of the program's client core, which it owns: built after the
// configuration object, shut down and destroyed when the shell ends. The core keeps its
// own user store private, so until it hands that store out this object keeps the shell's
// one, loaded from the same file ("UserInfo.XML" in the program folder), and points the
// configuration's operator lookup at it.
#include <memory>

#include "app/IShellCore.h"
#include "config/CUserStore.h"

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

  CUserStore& Users() override { return users_; }
  int LoadUserConfig() override;
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo) override;

 private:
  std::unique_ptr<CClientCore> core_;
  CClientConfig& config_;
  CUserStore users_;
};

}  // namespace tavix
